#!/usr/bin/env bash
# The Debian package: made by CPack from the build, its dependencies found by dpkg-shlibdeps, its
# udev rule put to work after installing, and its programs working when unpacked.
source "$(dirname "$0")/common.sh"
need cpack cmake
need dpkg-deb dpkg
need dpkg-shlibdeps dpkg-dev
cpack -G DEB --config "$BUILD_DIR/CPackConfig.cmake" -B "$SCRATCH/out" >"$SCRATCH/cpack.log" 2>&1 ||
    { cat "$SCRATCH/cpack.log" >&2; fail "cpack -G DEB"; finish; }
debs=("$SCRATCH"/out/pelorix8_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { fail "cpack made no pelorix8_*.deb"; finish; }
deb=${debs[0]}
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"

# Dependencies: derived from what the programs link, plus what they load at run time.
# The package names of a relationship field, one a line.
names() {
    dpkg-deb -f "$deb" "$1" | tr ',' '\n' | sed 's/^ *//; s/[ (].*//'
}
echo "Depends: $(dpkg-deb -f "$deb" Depends)"
depends=$(names Depends)
for package in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libusb-1.0-0 qt6-qpa-plugins; do
    grep -qxF "$package" <<<"$depends" || fail "Depends lacks $package"
done
grep -qF 'libusb-1.0-0 (>= ' <<<"$(dpkg-deb -f "$deb" Depends)" ||
    fail "Depends carries no library versions, so dpkg-shlibdeps did not run"
grep -qxF hp2xx <<<"$(names Recommends)" || fail "hp2xx is not recommended"
[ "$(dpkg-deb -f "$deb" Package)" = pelorix8 ] || fail "the package is not called pelorix8"
dpkg-deb -c "$deb" >"$SCRATCH/contents"
for file in usr/bin/Pelorix8 usr/bin/pelorix8-cli usr/lib/udev/rules.d/70-pelorix8.rules \
    usr/share/applications/$APP_ID.desktop usr/share/metainfo/$APP_ID.metainfo.xml \
    usr/share/doc/pelorix8/copyright; do
    grep -q " \./$file\$" "$SCRATCH/contents" || fail "$file is not in the package"
done
# The maintainer is the project itself, by the name its metainfo gives, not a made-up address.
developer=$(sed -n 's:.*<developer_name>\(.*\)</developer_name>.*:\1:p' "$SOURCE_DIR/packaging/$APP_ID.metainfo.xml")
[ "$(dpkg-deb -f "$deb" Maintainer)" = "$developer" ] ||
    fail "the maintainer is '$(dpkg-deb -f "$deb" Maintainer)', not the project's '$developer'"

# The maintainer scripts: udev reloads and the adapter is triggered when udev runs; without a
# running udev (as in a container) and without udevadm at all, installing goes through.
dpkg-deb -e "$deb" "$SCRATCH/control"
postinst=$SCRATCH/control/postinst
[ -x "$postinst" ] || fail "the package has no executable postinst"
mkdir -p "$SCRATCH/udev-runs" "$SCRATCH/udev-fails" "$SCRATCH/no-udev"
cat >"$SCRATCH/udev-runs/udevadm" <<UDEVADM
#!/bin/sh
echo "\$*" >>"$SCRATCH/udevadm.calls"
UDEVADM
printf '#!/bin/sh\necho "Failed to send reload request: No such file or directory" >&2\nexit 1\n' >"$SCRATCH/udev-fails/udevadm"
chmod +x "$SCRATCH/udev-runs/udevadm" "$SCRATCH/udev-fails/udevadm"
for sh in sh dirname; do ln -s "$(command -v $sh)" "$SCRATCH/no-udev/$sh"; done
PATH=$SCRATCH/udev-runs:/usr/bin:/bin "$postinst" configure || fail "postinst fails with udev running"
grep -q '^control --reload-rules' "$SCRATCH/udevadm.calls" 2>/dev/null || fail "postinst does not reload the udev rules"
grep -q '^trigger .*idVendor=04d8' "$SCRATCH/udevadm.calls" 2>/dev/null || fail "postinst does not trigger the adapter"
PATH=$SCRATCH/udev-fails:/usr/bin:/bin "$postinst" configure || fail "postinst fails when udev is not running"
PATH=$SCRATCH/no-udev "$postinst" configure || fail "postinst fails without udevadm"

# Unpacked into a scratch root, the CLI works on real captures.
dpkg -x "$deb" "$SCRATCH/root"
check_cli_on_captures "$SCRATCH/root/usr/bin/pelorix8-cli"

# The copyright file in Debian's machine-readable form, naming the program.
copyright=$SCRATCH/root/usr/share/doc/pelorix8/copyright
head -1 "$copyright" 2>/dev/null | grep -qxF 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file is not in the machine-readable format"
grep -qxF 'Upstream-Name: Pelorix8' "$copyright" 2>/dev/null || fail "the copyright file does not name Pelorix8"
# The package put the udev rule in place: its usb-access document says where, rather than sending the
# user to a source tree they do not have.
grep -qF '/usr/lib/udev/rules.d/' "$SCRATCH/root/usr/share/doc/pelorix8/docs/usb-access.md" ||
    fail "the installed usb-access.md does not say where the package put the udev rule"
finish
