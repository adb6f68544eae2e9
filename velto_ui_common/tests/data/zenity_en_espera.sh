#!/bin/sh
# Stands in for a zenity that stays open: marks that it has started by writing its process
# id (whole, through a rename), waits until the test lets it answer, then answers like
# zenity_falso.sh.
printf '%s\n' "$$" > "$VELTO_ZENITY_ABIERTO.tmp"
mv "$VELTO_ZENITY_ABIERTO.tmp" "$VELTO_ZENITY_ABIERTO"
while [ ! -e "$VELTO_ZENITY_SEGUIR" ]; do sleep 0.01; done
for a in "$@"; do
  case "$a" in --filename=*) elegido="${a#--filename=}" ;; esac
done
[ -n "${elegido:-}" ] || exit 1
printf '%s\n' "$elegido"
