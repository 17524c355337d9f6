# SPDX-License-Identifier: MIT
# Writes the reference's pages that the headers do not hold as declarations: one per instance
# (what it is, each operation with the family member's contract and its C function, how its
# faults are reported), linked from the instance's declaration, and one per example. Read from the public headers and the examples, so a
# page cannot fall behind them: an operation, C function or example added there appears here,
# and a link that no longer resolves fails the Doxygen build.
#
# Input: the public headers and the example sources, in any order. Output: the file `out`.

function trim(s) {
  sub(/^[ \t]+/, "", s)
  sub(/[ \t]+$/, "", s)
  return s
}

# The text of a line comment, without its marker.
function comment_text(line) {
  sub(/^[ \t]*\/\/ ?/, "", line)
  return line
}

function header_name(path) {
  sub(/.*include\//, "", path)
  return path
}

function example_name(path) {
  sub(/.*examples\//, "", path)
  return path
}

FNR == 1 {
  in_family = ""
  declaration = ""
  first_comment = ""
  opening = 1
  is_example = FILENAME ~ /examples\//
}

# The comment that opens a file says what the file is; its licence line says nothing of it.
opening && /SPDX-License-Identifier/ { next }
opening && /^\/\// {
  first_comment = first_comment (first_comment == "" ? "" : " ") comment_text($0)
  next
}
opening {
  opening = 0
  if (is_example) {
    examples[++example_count] = example_name(FILENAME)
    example_text[example_count] = first_comment
  }
}
is_example { next }

# A family: `class TARVEX_API VectorN {`; its public static functions, in order.
/^class TARVEX_API [A-Za-z]+ \{/ {
  in_family = $3
  next
}
in_family != "" && /^ private:/ { in_family = "" }
in_family != "" && declaration == "" && /^  static [^(]*\(/ { declaration = " " }
declaration != "" {
  declaration = declaration " " trim($0)
  if ($0 !~ /;/) next
  name = declaration
  sub(/\(.*/, "", name)
  sub(/.* /, "", name)
  parameters = declaration
  sub(/^[^(]*\(/, "", parameters)
  sub(/\)[^)]*$/, "", parameters)
  n = ++member_count[in_family]
  member_name[in_family, n] = name
  member_parameters[in_family, n] = parameters
  overloads[in_family, name]++
  declaration = ""
  next
}

# A representation: `struct TARVEX_API RNRep {` ... `using ElemT = float;`.
/^struct TARVEX_API [A-Za-z]+Rep \{/ { rep = $3 }
rep != "" && /^  using ElemT = / {
  element = $4
  sub(/;/, "", element)
  rep_element[rep] = element
}
/^};/ { rep = "" }

# An instance: `using RN = VectorN<RNRep>;`, declared in its own header.
/^using [A-Za-z]+ = [A-Za-z]+<[A-Za-z]+>;/ {
  instance = $2
  family = $4
  argument = $4
  sub(/<.*/, "", family)
  sub(/^[^<]*</, "", argument)
  sub(/>;.*/, "", argument)
  instance_family[instance] = family
  instance_argument[instance] = argument
  instance_header[instance] = header_name(FILENAME)
  description = first_comment
  sub(/^[A-Za-z]+: /, "", description)
  instance_description[instance] = description
  prefix = instance_header[instance]
  sub(/^tarvex\//, "", prefix)
  sub(/\.h$/, "", prefix)
  instance_of_prefix[prefix] = instance
  next
}

# The C interface: the instances' enumerators, in order, and each function after its comment
# `/* RN.Dim: ... */`.
/^  TARVEX_[A-Z_]+ = [0-9]+, *\/\*|^  TARVEX_[A-Z_]+ = [0-9]+ *\/\*/ && enumerating_instances {
  enumerator = $1
  prefix = tolower(enumerator)
  sub(/^tarvex_/, "", prefix)
  c_instance[++c_instance_count] = prefix
  c_enumerator[prefix] = enumerator
  next
}
/^typedef enum tarvex_instance \{/ { enumerating_instances = 1; next }
/^\} tarvex_instance;/ { enumerating_instances = 0; next }
/^\/\* [A-Za-z]+\.[A-Za-z]+: / {
  operation = $2
  sub(/:$/, "", operation)
  next
}
operation != "" && /tarvex_[a-z_]+\(/ {
  function_name = $0
  sub(/\(.*/, "", function_name)
  sub(/.*[ *]/, "", function_name)
  if (!((operation) in c_function)) c_function[operation] = function_name
  operation = ""
}

function element_of(instance) {
  argument = instance_argument[instance]
  return (argument in rep_element) ? rep_element[argument] : argument
}

function write_instance(instance, prefix, family, element, n, i, name, member, c) {
  family = instance_family[instance]
  element = element_of(instance)
  n = member_count[family]
  print "/** @page instance_" prefix " " instance > out
  print "" > out
  print "`tarvex::" instance "` (`#include \"" instance_header[instance] "\"`): " \
    instance_description[instance] > out
  print "" > out
  print "It is `tarvex::" family "<" instance_argument[instance] ">`, elements of `" element \
    "`: its operations are the members of @ref tarvex::" family " \"" family "\"," \
    " whose types (`T`, `ElemT`, ...) are here those of `" element "`. In C," \
    " each is the function `tarvex_" prefix "_<operation>` of @ref tarvex.h; in Python," \
    " <a href=\"../python/index.html#module-tarvex." instance "\">tarvex." instance "</a>." \
    > out
  print "" > out
  print "@section instance_" prefix "_faults Faults" > out
  print "" > out
  print "A violated precondition, as each contract below states it, is a fault: it is reported" \
    " before the operation writes anything, unless its contract says otherwise, and the" \
    " operation does not continue. In C++ the report goes to the fault hook" \
    " (@ref tarvex::SetFaultHook) and names `" instance "` (`tarvex::" instance "::kModule`)," \
    " except where the contract names another instance; the default hook prints one line" \
    " and aborts, @ref tarvex::ThrowingFaultHook throws a @ref tarvex::Fault. In C the" \
    " function returns `TARVEX_FAULT` and @ref tarvex_last_fault tells the instance" \
    " (`" c_enumerator[prefix] "`), kind and code." > out
  print "" > out
  print "@section instance_" prefix "_operations Operations" > out
  print "" > out
  print "<table>" > out
  print "<tr><th>Operation</th><th>Contract</th><th>C function</th></tr>" > out
  for (i = 1; i <= n; i++) {
    name = member_name[family, i]
    member = "tarvex::" family "::" name
    if (overloads[family, name] > 1) member = member "(" member_parameters[family, i] ")"
    c = instance "." name
    # The C interface has one function per operation: the first overload's.
    if (!((c) in c_function) && !((c) in documented)) {
      print "reference_pages.awk: tarvex.h declares no function for " c > "/dev/stderr"
      exit 1
    }
    printf "<tr><td>@ref %s \"%s\"</td><td>@copydoc %s\n</td><td>%s</td></tr>\n", member, name,
      member, (c in documented) ? "" : "@ref " c_function[c] > out
    documented[c] = 1
  }
  print "</table>" > out
  print "*/" > out
  print "/** @typedef tarvex::" instance > out
  print "Each operation with its contract and C function: the page @ref instance_" prefix \
    " \"" instance "\"." > out
  print "*/" > out
  print "" > out
}

END {
  print "/** @page instances Instances" > out
  print "" > out
  print "The library's eight instances: each is one of the four generic families over one" \
    " element type." > out
  print "" > out
  for (i = 1; i <= c_instance_count; i++) {
    prefix = c_instance[i]
    if (!(prefix in instance_of_prefix)) {
      print "reference_pages.awk: no header declares the instance of " c_enumerator[prefix] \
        > "/dev/stderr"
      exit 1
    }
    instance = instance_of_prefix[prefix]
    print "- @subpage instance_" prefix " \"" instance "\": " instance_description[instance] \
      > out
  }
  print "*/" > out
  print "" > out
  for (i = 1; i <= c_instance_count; i++)
    write_instance(instance_of_prefix[c_instance[i]], c_instance[i])
  for (c in c_function) {
    if ((c) in documented) continue
    print "reference_pages.awk: " c_function[c] " is not an operation of " c > "/dev/stderr"
    exit 1
  }
  print "/** @page example_programs Examples" > out
  print "" > out
  print "One program per feature in `examples/`, each checking its own results, run by `ctest`" \
    " (`ctest --preset dev -R example`):" > out
  print "" > out
  for (i = 1; i <= example_count; i++)
    print "- @ref " examples[i] " \"" examples[i] "\": " example_text[i] > out
  print "*/" > out
  for (i = 1; i <= example_count; i++) {
    print "/** @example " examples[i] > out
    print example_text[i] > out
    print "*/" > out
  }
}
