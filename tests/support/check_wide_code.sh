#!/usr/bin/env bash
# tests/support/check_wide_code.sh OBJDUMP OBJCOPY PROGRAM... -- nothing built for a wider processor
# runs before the processor is asked: no chain of direct calls and jumps from main or from a start-up
# function (.init_array) reaches an AVX or AVX-512 instruction. The copies built for those processors
# are reached only through the table chunk_copy.cpp picks, and the target clones through their
# resolvers. A static initialiser in a file built with -mavx2, or wide code that link-time
# optimisation or an inline function shared between files brought into a baseline function, is named
# with where it is reached from.
set -u
objdump=$1
objcopy=$2
shift 2
status=0
for program in "$@"; do
  starts=$("$objcopy" -O binary --only-section=.init_array "$program" /dev/stdout | od -An -v -tx8) || {
    echo "cannot read the start-up functions of $program"
    status=1
    continue
  }
  listing=$("$objdump" -d --no-show-raw-insn "$program") || {
    echo "cannot disassemble $program"
    status=1
    continue
  }
  report=$(awk -v starts="$starts" -v program="$program" '
    function trim(a) { sub(/^0+/, "", a); return a == "" ? "0" : a }
    /^[0-9a-f]+ <.*>:$/ {
      at = trim($1)
      name[at] = substr($0, index($0, "<") + 1)
      sub(/>:$/, "", name[at])
      if (name[at] == "main") mainAt = at
      next
    }
    /^ +[0-9a-f]+:\t/ {
      split($0, part, "\t")
      insn = part[2]
      if (!(at in wide) && (insn ~ /^(v[a-z]|k[a-z])/ || insn ~ /%[yz]mm|%k[0-7]/)) wide[at] = insn
      if (insn ~ /^(call|jmp|j[a-z]+|bnd jmp)[ \t]+[0-9a-f]+ </) {
        n = split(insn, word, /[ \t]+/)
        for (i = 2; i <= n; ++i) if (word[i] ~ /^[0-9a-f]+$/) { edges[at] = edges[at] " " trim(word[i]); break }
      }
    }
    END {
      if (mainAt == "") { print "no main in " program; exit 1 }
      count = 0
      queue[count++] = mainAt; from[mainAt] = "main"
      n = split(starts, start, /[ \t\n]+/)
      for (i = 1; i <= n; ++i) {
        if (start[i] == "") continue
        s = trim(start[i])
        if (!(s in name)) continue
        if (!(s in from)) { queue[count++] = s; from[s] = "start-up " name[s] }
        ++roots
      }
      if (roots == 0) { print "no start-up functions found in " program; exit 1 }
      for (q = 0; q < count; ++q) {
        f = queue[q]
        if (f in wide) { printf "%s: %s (reached from %s) runs %s\n", program, name[f], from[f], wide[f]; bad = 1 }
        m = split(edges[f], next_, " ")
        for (j = 1; j <= m; ++j) {
          t = next_[j]
          if ((t in name) && !(t in from)) { from[t] = from[f]; queue[count++] = t }
        }
      }
      exit bad
    }' <<<"$listing") || status=1
  [ -n "$report" ] && echo "$report"
done
exit $status
