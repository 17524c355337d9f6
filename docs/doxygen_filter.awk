# Reads a public header as Doxygen should: its plain // comments are its documentation. The
# comment that opens the file documents the file; a comment on lines of its own documents the
# declaration after it; a comment after a member and its comma or semicolon documents that
# member. Tool directives (clang-format, NOLINT) stay plain comments.
BEGIN { opening = 1 }
opening && /^\/\// {
  if (opening == 1) print "/// @file"
  opening = 2
  sub(/^\/\//, "///")
  print
  next
}
{ opening = 0 }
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
