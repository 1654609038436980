#!/usr/bin/env bash
# kivtool's bash completion in a folder of sample files: each line typed so
# far and what must be offered.   CompletionTest.sh kivtool.bash-completion
set -u
source "$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" && touch a.dbc b.ARXML c.txt d.kiv e.blf f.asc && mkdir sub

failed=0
expect() {
    local wanted=$1; shift
    COMP_WORDS=("$@"); COMP_CWORD=$(( $# - 1 )); COMPREPLY=()
    _kivtool
    local got=" ${COMPREPLY[*]} "
    for word in $wanted; do
        if [[ $got != *" $word "* ]]; then
            echo "'$*' does not offer $word: $got"; failed=1
        fi
    done
}
refuse() {
    local unwanted=$1; shift
    COMP_WORDS=("$@"); COMP_CWORD=$(( $# - 1 )); COMPREPLY=()
    _kivtool
    local got=" ${COMPREPLY[*]} "
    for word in $unwanted; do
        if [[ $got == *" $word "* ]]; then
            echo "'$*' offers $word: $got"; failed=1
        fi
    done
}

expect "slcan sim" kivtool s
expect "--help --version" kivtool --
expect "--port --link1 --link2" kivtool slcan --
expect "a.dbc b.ARXML sub" kivtool trace --db1 ""
refuse "c.txt d.kiv" kivtool trace --db1 ""
expect "d.kiv" kivtool run --keymap ""
expect "e.blf f.asc" kivtool log convert ""
refuse "a.dbc" kivtool log convert ""
expect "ignition" kivtool run --list ig
expect "dual-high:500000" kivtool device --port /dev/ttyACM0 settings set --can1 dual-high:5
exit $failed
