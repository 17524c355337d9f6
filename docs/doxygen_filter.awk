# SPDX-License-Identifier: MIT
# Reads a public header as Doxygen should: its plain comments are its documentation. The
# comment that opens the file documents the file; a comment on lines of its own documents the
# declaration after it; a comment after a member and its comma or semicolon documents that
# member. Tool directives (clang-format, NOLINT) stay plain comments. The C interface's
# comments are C comments: there a comment on lines of its own that a blank line follows is a
# heading, which names the group of the functions after it, and a comment after code documents
# that member.
#
# An explicit specialization (`template <>` and its declaration), with its comment, is left out:
# Doxygen files the specialization of a static member, `VectorN<RNRep>::kModule`, as another
# member of the class template, so each instance header would add one more kModule to its
# family. The output keeps the input's line numbers.
BEGIN { opening = 1 }
# The licence line stays a plain comment before the file's own.
FNR == 1 && /SPDX-License-Identifier/ {
  print
  next
}
opening && /^\/\// {
  if (opening == 1) print "/// @file"
  opening = 2
  sub(/^\/\//, "///")
  print
  next
}
opening == 1 && /^\/\*/ {
  print "/** @file"
  sub(/^\/\*/, " *")
  opening = 0
  print
  next
}
{ opening = 0 }
# A heading names the group of the members after it, up to the next heading, on as many lines
# as the comment had.
function print_heading(comment, lines, title) {
  lines = split(comment, unused, "\n")
  title = comment
  gsub(/[ \t]*\n[ \t]*\*?[ \t]*/, " ", title)
  sub(/^[ \t]*\/\*[ \t]*/, "", title)
  sub(/[ \t]*\*\/[ \t]*$/, "", title)
  printf "%s/** @name %s */ /** @{ */\n", in_group ? "/** @} */ " : "", title
  while (--lines > 0) print ""
  in_group = 1
}
# A C comment block on lines of its own, held until the line after it tells what it is.
held != "" && !held_closed {
  held = held "\n" $0
  held_closed = /\*\//
  next
}
held != "" {
  if ($0 !~ /^[ \t]*$/) {
    sub(/\/\*/, "/**", held)
    print held
  } else {
    print_heading(held)
  }
  held = ""
}
# A line comment on lines of its own, held until the line after it tells what it documents.
/^[ \t]*\/\// && !/clang-format|NOLINT/ {
  sub(/\/\//, "///")
  held_lines = held_lines $0 "\n"
  next
}
/^template <>$/ {
  gsub(/[^\n]/, "", held_lines)
  printf "%s", held_lines
  held_lines = ""
  in_specialization = 1
}
in_specialization {
  print ""
  if (/;/) in_specialization = 0
  next
}
held_lines != "" {
  printf "%s", held_lines
  held_lines = ""
}
/^[ \t]*\/\*/ {
  held = $0
  held_closed = /\*\//
  next
}
/^[ \t]*[A-Za-z_].*[ \t]\/\* / {
  sub(/[ \t]+\/\* /, " /**< ")
  print
  next
}
/[,;][ \t]+\/\/ / && !/NOLINT/ {
  sub(/[ \t]+\/\/ /, " ///< ")
  print
  next
}
{ print }
END {
  if (held != "") print held
  if (in_group) print "/** @} */"
  printf "%s", held_lines
}
