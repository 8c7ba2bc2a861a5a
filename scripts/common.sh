# shellcheck shell=bash
# Sourced by the scripts that build, test and run the program, from the
# project's root.
#
# A failing step names itself, whatever it printed before. Qt programs warn on
# every start when XDG_RUNTIME_DIR is unset: where it is, everything that the
# script starts shares a private runtime folder, removed when the script ends.
trap 'echo "scripts/${0##*/}: failed with status $?: $BASH_COMMAND" >&2' ERR

if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    XDG_RUNTIME_DIR=$(mktemp -d "${TMPDIR:-/tmp}/kalvorin-runtime.XXXXXX")
    export XDG_RUNTIME_DIR
    trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
fi
