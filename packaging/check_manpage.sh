#!/usr/bin/env bash
# The manual page of a program names exactly the long options that the program's --help and
# each subcommand's --help name: none missing, none that no longer exists.
#   check_manpage.sh PROGRAM PAGE.1.gz
set -euo pipefail
program=$1
page=$2
[[ -s $page ]] || { echo "no manual page $page (is help2man installed?)"; exit 1; }
options() { grep -oE -- '(^|[^a-zA-Z0-9-])--[a-zA-Z][a-zA-Z0-9-]*' | sed -E 's/^[^-]+//; s/^-?-?(--)/\1/' | sort -u; }
help=$("$program" --help)
subcommands=$(printf '%s\n' "$help" | awk '/^(SUBCOMMANDS|Subcommands):/{on=1; next} on && /^ +[a-z]/{print $1; next} on{on=0}')
expected=$( { printf '%s\n' "$help"; for sub in $subcommands; do "$program" "$sub" --help; done; } | options)
# roff's \- is a minus sign: read it as the hyphen it stands for; font changes (\fB) go.
documented=$(zcat "$page" | sed -E 's/\\f[BIRP]//g; s/\\-/-/g; s/\\e/\\/g' | options)
missing=$(comm -23 <(printf '%s\n' "$expected") <(printf '%s\n' "$documented"))
stale=$(comm -13 <(printf '%s\n' "$expected") <(printf '%s\n' "$documented"))
status=0
[[ -z $missing ]] || { echo "$(basename "$page") lacks:" $missing; status=1; }
[[ -z $stale ]] || { echo "$(basename "$page") names options the program does not have:" $stale; status=1; }
[[ $status == 0 ]] && echo "$(basename "$page"): $(printf '%s\n' "$expected" | grep -c .) options, as the help has them"
exit $status
