#!/usr/bin/env bash
# Checks the bash completion: sources it, calls its function with COMP_WORDS
# and COMP_CWORD set as bash would, and compares the offered words.
#   completion_test.sh COMPLETION_FILE QUILL_PROGRAM
set -u
completion=$1
program=$2

source "$completion" || exit 1
complete -p quill >/dev/null || { echo "the completion registers no function for quill"; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# A profile with CR LF line ends, a section name with a blank, a name that
# heads two sections, and lines that only look like headers; and one whose
# only header follows a byte-order mark.
profile=$scratch/profile.ini
printf '[Main]\r\nTitle=Order Desk\r\nVersion=3.4\r\n; [Commented]\r\n  [Indented]\r\n\r\n' >"$profile"
printf '[Print Queue]\r\nPort=LPT1\r\nFont =Courier\r\n;Hidden=1\r\n  Indented=1\r\n[Main]\r\nLater=1\r\n' >>"$profile"
marked=$scratch/marked.ini
printf '\357\273\277[Only]\r\nkey=1\r\n' >"$marked"
touch "$scratch/apple.ini" "$scratch/apricot.ini" "$scratch/banana.ini"

passed=0
failed=0

# check DESCRIPTION EXPECTED WORD... : completes the last word and compares the
# offered words, sorted, with EXPECTED (words separated by "|", "" for none).
check() {
  local description=$1 expected=$2
  shift 2
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _quill
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd '|')
  if [[ $got == "$expected" ]]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL: $description"
    echo "  words:    $*"
    echo "  expected: $expected"
    echo "  got:      $got"
  fi
}

# Command words: long forms bare and after "--", short forms after "-" and "/".
check "write_ gives the four write_ commands" \
  "write_blind|write_comment|write_pair|write_quoted" "$program" write_
check "a bare prefix gives the long forms" \
  "read|read_all|read_section|read_to_environment" "$program" rea
check "-- gives long forms" \
  "--delete|--delete_pair|--delete_section" "$program" --del
check "/ gives every short form" \
  "/?|/a|/b|/c|/d|/e|/h|/i|/m|/p|/q|/r|/v|/w" "$program" /
check "-l starts no command word (a long form after one dash is not resolved)" \
  "" "$program" -l
check "--list gives the listing commands" \
  "--list_keys|--list_sections" "$program" --list
check "the commands of other branches are offered" \
  "uncomment|uncomment_pair" "$program" unc
check "the rename commands" \
  "rename_key|rename_section" "$program" rena
check "the commands for scripts" \
  "exists|export_section" "$program" ex
check "read_all beside the other reads" \
  "read_all" "$program" read_a
check "a response file after @" \
  "@$scratch/apple.ini|@$scratch/apricot.ini" "$program" "@$scratch/ap"

# File names for file arguments, whatever form the command word takes.
check "file argument of read" \
  "$scratch/apple.ini|$scratch/apricot.ini" "$program" read "$scratch/ap"
check "file argument of a short form" \
  "$scratch/banana.ini" "$program" -w "$scratch/b"
check "both arguments of merge are files" \
  "$scratch/apple.ini|$scratch/apricot.ini" "$program" merge "$profile" "$scratch/ap"
check "clean_up takes a file" \
  "$scratch/banana.ini" "$program" clean_up "$scratch/ban"

# Section names from the file: headers only, each once, quoted for the shell.
check "sections of the file" \
  'Main|Print\ Queue' "$program" read "$profile" ""
check "sections by prefix" \
  'Print\ Queue' "$program" write "$profile" P
check "sections for a command word in capitals" \
  'Main' "$program" WRITE "$profile" M
check "sections of read_section" \
  'Main|Print\ Queue' "$program" read_section "$profile" ""
check "a byte-order mark is no part of the first section's name" \
  'Only' "$program" read "$marked" ""
check "no sections of a missing file" \
  "" "$program" read "$scratch/missing.ini" ""
check "clean_up has no section argument" \
  "" "$program" clean_up "$profile" ""

# Key names of the section typed before, by the reader's rules.
check "keys of the first section of a name" \
  "Title|Version" "$program" read "$profile" Main ""
check "keys of a section typed with an escaped blank" \
  'Font\ |Port' "$program" -d "$profile" 'Print\ Queue' ""
check "keys by prefix, section in another case" \
  "Port" "$program" write "$profile" 'print\ queue' P
check "keys of a missing section" \
  "" "$program" read "$profile" Nowhere ""

# The new commands: sections and keys where they name one, nothing for a
# new name or a prefix.
check "sections of rename_section" \
  'Main|Print\ Queue' "$program" rename_section "$profile" ""
check "no completion of a new section name" \
  "" "$program" rename_section "$profile" Main ""
check "keys of rename_key" \
  "Title|Version" "$program" rename_key "$profile" Main ""
check "no completion of a new key" \
  "" "$program" rename_key "$profile" Main Title ""
check "keys of read_all" \
  "Port" "$program" read_all "$profile" 'Print\ Queue' P
check "keys of exists" \
  "Title" "$program" exists "$profile" Main T
check "no completion of a prefix" \
  "" "$program" export_section "$profile" Main ""

# Nothing for values, for arguments past the last, or after unknown words.
check "no completion of a value" \
  "" "$program" write "$profile" Main Title ""
check "help takes no argument" \
  "" "$program" help ""
check "an unknown command word" \
  "" "$program" frobnicate "$scratch/ap"

# Where quill can list sections and keys itself, its lists are the ones offered.
lister=$scratch/lister
cat >"$lister" <<'LISTER'
#!/bin/sh
case $1 in
  list_sections) printf 'Alpha\nBeta\nAlpha\n'; exit 1 ;;
  list_keys) [ "$3" = "Beta" ] && printf 'one\ntwo\n' && exit 1; exit 0 ;;
  *) exit 2 ;;
esac
LISTER
chmod +x "$lister"
check "sections as the program lists them, each once" \
  "Alpha|Beta" "$lister" read "$profile" ""
check "keys as the program lists them" \
  "one|two" "$lister" read "$profile" Beta ""
check "a section the program lists no key of" \
  "" "$lister" read "$profile" Alpha ""

echo "completion: $passed passed, $failed failed"
((failed == 0))
