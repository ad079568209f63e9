#!/usr/bin/env bash
# The launcher and the metainfo pass the desktop's own validators and agree with each other and
# with the build.
source "$(dirname "$0")/common.sh"
need desktop-file-validate desktop-file-utils
need appstreamcli appstream
PACKAGING=$SOURCE_DIR/packaging
DESKTOP=$PACKAGING/$APP_ID.desktop
METAINFO=$PACKAGING/$APP_ID.metainfo.xml

desktop-file-validate "$DESKTOP" || fail "desktop-file-validate $DESKTOP"
# --no-net: the check must not depend on a network the build machine may not have.
appstreamcli validate --no-net --pedantic "$METAINFO" || fail "appstreamcli validate $METAINFO"

grep -qx "Exec=Pelorix8 %f" "$DESKTOP" || fail "the launcher does not start Pelorix8 with a file"
grep -qx "Icon=$APP_ID" "$DESKTOP" || fail "the launcher's icon is not $APP_ID"
[ -f "$PACKAGING/$APP_ID.svg" ] || fail "no icon $APP_ID.svg"
grep -qx "Categories=Development;Electronics;" "$DESKTOP" || fail "the launcher's categories"
grep -q '^Name\[ja\]=' "$DESKTOP" && grep -q '^Name=' "$DESKTOP" || fail "the launcher lacks its Japanese or English name"
grep -q "<launchable type=\"desktop-id\">$APP_ID.desktop</launchable>" "$METAINFO" ||
    fail "the metainfo does not name the launcher $APP_ID.desktop"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD_DIR/CMakeCache.txt")
grep -q "<release version=\"$version\"" "$METAINFO" || fail "the metainfo has no release $version"
finish
