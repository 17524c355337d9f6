# Reads a public header as Doxygen should: its plain comments are its documentation. The
# comment that opens the file documents the file; a comment on lines of its own documents the
# declaration after it; a comment after a member and its comma or semicolon documents that
# member. Tool directives (clang-format, NOLINT) stay plain comments. The C interface's
# comments are C comments: there a comment on lines of its own that a blank line follows is a
# heading and stays plain, and a comment after code documents that member.
BEGIN { opening = 1 }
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
# A C comment block on lines of its own, held until the line after it tells what it is.
held != "" && !held_closed {
  held = held "\n" $0
  held_closed = /\*\//
  next
}
held != "" {
  if ($0 !~ /^[ \t]*$/) sub(/\/\*/, "/**", held)
  print held
  held = ""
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
/^[ \t]*\/\// && !/clang-format|NOLINT/ {
  sub(/\/\//, "///")
  print
  next
}
/[,;][ \t]+\/\/ / && !/NOLINT/ {
  sub(/[ \t]+\/\/ /, " ///< ")
  print
  next
}
{ print }
END { if (held != "") print held }
