#!/bin/sh
# Stands in for zenity: answers with the path named by the last --filename= argument, or
# cancels when there is none.
for a in "$@"; do
  case "$a" in --filename=*) elegido="${a#--filename=}" ;; esac
done
[ -n "${elegido:-}" ] || exit 1
printf '%s\n' "$elegido"
