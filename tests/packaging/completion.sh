#!/usr/bin/env bash
# The bash completion of pelorix8-cli offers the program's commands, each command's options and
# their values, as readline would ask for them.
source "$(dirname "$0")/common.sh"
source "$SOURCE_DIR/packaging/bash-completion/pelorix8-cli"
PATH=$BUILD_DIR:$PATH
COMP_WORDBREAKS=$' \t\n"\'><=;|&(:'
cp "$CAPTURE" "$SCRATCH/one.sys"
: >"$SCRATCH/two.sr"
: >"$SCRATCH/other.txt"
mkdir "$SCRATCH/folder"

# complete LINE EXPECTED: the replies for the cursor at the end of LINE, sorted, blank-separated.
complete_line() {
    COMP_LINE=$1
    COMP_POINT=${#1}
    COMP_WORDS=(pelorix8-cli)
    COMPREPLY=()
    # Completion functions run without errexit in an interactive shell.
    set +e
    _pelorix8_cli
    set -e
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | sort | tr '\n' ' ' | sed 's/ $//')
    [ "$got" = "$2" ] || fail "'$1' completes to '$got', expected '$2'"
}

complete_line "pelorix8-cli " "$(printf '%s\n' checksum devices eeprom export import monitor runs show stats --help --version | sort | tr '\n' ' ' | sed 's/ $//')"
complete_line "pelorix8-cli e" "eeprom export"
complete_line "pelorix8-cli show --" "--channels --filter --format --help --my-address --view"
complete_line "pelorix8-cli show x.sys --view " "asc bus detail normal simple"
complete_line "pelorix8-cli show x.sys --view d" "detail"
complete_line "pelorix8-cli devices x.sys --format " "csv json text"
# A filter is typed, not a file.
complete_line "pelorix8-cli show x.sys --view bus --filter " ""
complete_line "pelorix8-cli stats x.sys --format " "csv json text"
complete_line "pelorix8-cli stats $SCRATCH/" "$SCRATCH/folder $SCRATCH/one.sys $SCRATCH/two.sr"
complete_line "pelorix8-cli monitor --ad" "--adapter="
complete_line "pelorix8-cli monitor --a" "--adapter= --after"
# Readline replaces only what follows the "=" or ":".
complete_line "pelorix8-cli monitor --adapter=" "sim sim: usb"
complete_line "pelorix8-cli monitor --adapter=sim:$SCRATCH/o" "$SCRATCH/one.sys $SCRATCH/other.txt"
complete_line "pelorix8-cli eeprom --set time" "timeout="
complete_line "pelorix8-cli eeprom --set firmware" ""
complete_line "pelorix8-cli checksum $SCRATCH/" "$SCRATCH/folder $SCRATCH/one.sys $SCRATCH/two.sr"
complete_line "pelorix8-cli show --view simple $SCRATCH/" "$SCRATCH/folder $SCRATCH/one.sys $SCRATCH/two.sr"
complete_line "pelorix8-cli show $SCRATCH/one.sys --view simple $SCRATCH/" ""
# import reads a sigrok session only, and writes a system data file of any name.
complete_line "pelorix8-cli import $SCRATCH/" "$SCRATCH/folder $SCRATCH/two.sr"
complete_line "pelorix8-cli import --channels ATN=3 $SCRATCH/" "$SCRATCH/folder $SCRATCH/two.sr"
complete_line "pelorix8-cli import $SCRATCH/two.sr $SCRATCH/" \
    "$SCRATCH/folder $SCRATCH/one.sys $SCRATCH/other.txt $SCRATCH/two.sr"
complete_line "pelorix8-cli import $SCRATCH/two.sr $SCRATCH/new.sys $SCRATCH/" ""
# export writes a sigrok session of any name.
complete_line "pelorix8-cli export $SCRATCH/one.sys --s" "--sr --sys"
complete_line "pelorix8-cli export $SCRATCH/one.sys --sr $SCRATCH/" \
    "$SCRATCH/folder $SCRATCH/one.sys $SCRATCH/other.txt $SCRATCH/two.sr"
complete_line "pelorix8-cli show $SCRATCH/one.sys --view simple --my-address " ""
complete_line "pelorix8-cli monitor " ""
complete_line "pelorix8-cli monitor --ma" "--macro --mark-on --max-records --max-time"
# Conditions and counts are typed.
complete_line "pelorix8-cli monitor --stop-on " ""
complete_line "pelorix8-cli nosuchcommand --" ""
finish
