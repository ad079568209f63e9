#!/usr/bin/env bash
# `cmake --install` into a scratch root puts every file where a Linux desktop looks for it, and the
# installed programs work from there.
source "$(dirname "$0")/common.sh"
ROOT=$SCRATCH/root
PREFIX=/usr
DESTDIR=$ROOT cmake --install "$BUILD_DIR" --prefix "$PREFIX" >"$SCRATCH/install.log" ||
    { cat "$SCRATCH/install.log" >&2; fail "cmake --install"; finish; }
usr=$ROOT$PREFIX

for file in \
    bin/Pelorix8 bin/pelorix8-cli \
    share/applications/$APP_ID.desktop \
    share/metainfo/$APP_ID.metainfo.xml \
    share/icons/hicolor/scalable/apps/$APP_ID.svg \
    share/icons/hicolor/48x48/apps/$APP_ID.png \
    share/icons/hicolor/256x256/apps/$APP_ID.png \
    share/man/man1/Pelorix8.1.gz share/man/man1/pelorix8-cli.1.gz \
    share/bash-completion/completions/pelorix8-cli \
    share/doc/pelorix8/README.md share/doc/pelorix8/copyright share/doc/pelorix8/docs/usb-access.md \
    lib/udev/rules.d/70-pelorix8.rules; do
    [ -f "$usr/$file" ] || fail "$PREFIX/$file is not installed"
done
[ -x "$usr/bin/Pelorix8" ] && [ -x "$usr/bin/pelorix8-cli" ] || fail "the programs are not executable"
cmp -s "$SOURCE_DIR/scripts/udev/70-pelorix8.rules" "$usr/lib/udev/rules.d/70-pelorix8.rules" ||
    fail "the installed udev rule is not the project's"
# The README's links into docs/ lead somewhere.
for link in $(grep -o '(docs/[^)]*)' "$usr/share/doc/pelorix8/README.md" | tr -d '()'); do
    [ -f "$usr/share/doc/pelorix8/$link" ] || fail "README links to $link, which is not installed"
done

# Manual pages: groff has nothing to warn about, and the CLI's page names every command.
for page in Pelorix8 pelorix8-cli; do
    warnings=$(zcat "$usr/share/man/man1/$page.1.gz" | LC_ALL=C.UTF-8 groff -man -ww -z -K utf8 2>&1) ||
        fail "groff cannot read $page.1"
    [ -z "$warnings" ] || fail "groff warns about $page.1: $warnings"
done
for command in $("$usr/bin/pelorix8-cli" --help | sed -n '/^Commands:/,$s/^  \([a-z][a-z-]*\).*/\1/p'); do
    zgrep -q "^\.B pelorix8-cli $command\$" "$usr/share/man/man1/pelorix8-cli.1.gz" ||
        fail "pelorix8-cli.1 does not show the command $command"
done

check_cli_on_captures "$usr/bin/pelorix8-cli"

# The installed window, read through its real menu bar by a probe preloaded into it: the language
# comes from --lang, else from the settings file, and a capture named on the command line opens.
export XDG_CONFIG_HOME=$SCRATCH/config XDG_DATA_HOME=$SCRATCH/data
# An instrumented build preloads the probe before the sanitizer runtime, which it must accept.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0
# What the probe read; the program's messages go to window.err.
window() {
    LD_PRELOAD=$BUILD_DIR/tests/libpelorix8menuprobe.so QT_QPA_PLATFORM=offscreen \
        timeout 120 "$usr/bin/Pelorix8" --adapter=sim "$@" 2>"$SCRATCH/window.err"
}
menus() {
    sed -n 's/^menu: //p' | tr '\n' '|'
}
english='&File|&View|&Tools|&Help|'
japanese='ファイル (&F)|表示 (&V)|ツール (&T)|ヘルプ (&H)|'
[ "$(window --lang=en | menus)" = "$english" ] || fail "--lang=en does not give English menus"
[ "$(window --lang=ja | menus)" = "$japanese" ] || fail "--lang=ja does not give Japanese menus"
[ "$(window | menus)" = "$japanese" ] || fail "the window does not start in Japanese"
# The installed program's folder is its own here, so its settings file lies beside it.
settings=$usr/bin/Pelorix8.ini
printf '!===== begin Pelorix8 =====\r\nfLang "en"\r\n!===== end Pelorix8 =====\r\n' >"$settings"
[ "$(window | menus)" = "$english" ] || fail "fLang \"en\" in the settings does not give English menus"
[ "$(window --lang=ja | menus)" = "$japanese" ] || fail "--lang=ja does not win over the settings"
grep -q '^fLang "en"' "$settings" || fail "a run with --lang=ja changed the language kept in the settings"
# A capture named on the command line opens as a dropped one does: its views come on.
[ "$(window --lang=en | grep -c '^command: &Simple Log (off)$')" = 1 ] || fail "the views are on without a capture"
[ "$(window --lang=en "$CAPTURE" | grep -c '^command: &Simple Log (on)$')" = 1 ] ||
    fail "the capture named on the command line is not opened"
window --lang=fr >/dev/null && fail "--lang=fr is taken"
grep -q "no language 'fr'" "$SCRATCH/window.err" || fail "--lang=fr is not refused with a message"
finish
