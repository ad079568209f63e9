# Shared by the packaging checks: arguments, a scratch folder, failing and skipping.
#   check.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
SOURCE_DIR=$1
BUILD_DIR=$2
APP_ID=org.pelorix8.Pelorix8
# The real captures the installed programs are tried on.
CAPTURE=$SOURCE_DIR/tests/data/hp33120a-idn.sys
PLOT_CAPTURE=$SOURCE_DIR/tests/data/hpgl-plot.sys
SCRATCH=$(mktemp -d)
trap 'rm -rf "$SCRATCH"' EXIT
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# CTest counts exit status 77 as skipped.
skip() {
    echo "SKIP: $*"
    exit 77
}

need() {
    command -v "$1" >/dev/null || skip "$1 is not installed (scripts/setup.sh installs $2)"
}

finish() {
    if [ "$failures" -gt 0 ]; then
        echo "$failures check(s) failed" >&2
        exit 1
    fi
    echo "all checks passed"
}

# The installed CLI gives exactly what the one in the build folder gives, on real captures.
check_cli_on_captures() {
    local cli=$1 capture view expected actual
    [[ $("$cli" --version) == "pelorix8-cli "* ]] || fail "$cli --version"
    for capture in "$CAPTURE" "$PLOT_CAPTURE"; do
        for view in simple normal detail asc; do
            expected=$("$BUILD_DIR/pelorix8-cli" show "$capture" --view "$view")
            actual=$("$cli" show "$capture" --view "$view") || fail "$cli show $capture --view $view exits with $?"
            [ -n "$actual" ] || fail "$cli show $capture --view $view prints nothing"
            [ "$actual" = "$expected" ] || fail "$cli show $capture --view $view differs from the build's"
        done
        [ "$("$cli" checksum "$capture")" = "$("$BUILD_DIR/pelorix8-cli" checksum "$capture")" ] ||
            fail "$cli checksum $capture differs from the build's"
    done
    "$cli" export "$CAPTURE" --sys "$SCRATCH/again.sys" && cmp -s "$CAPTURE" "$SCRATCH/again.sys" ||
        fail "$cli export --sys does not give the capture back byte for byte"
}
