// SPDX-License-Identifier: MIT
// Printing: aligned columns to std::cout and to a string, with named options or ToText's layout.
#include <iostream>
#include <string>
#include <vector>

#include "tarvex/lrmxn.h"
#include "tarvex/lrn.h"

int main() {
  const std::vector<double> storage = {1,   -22.5, 3,  //
                                       400, 5,     0.125};
  const tarvex::MatrixView m(storage, 2, 3);

  // To std::cout: one row per line, columns right-aligned, no brackets.
  tarvex::StreamWriter out(std::cout);
  tarvex::LRMxN::Print(out, m,
                       {.olp = "", .osep = "\n", .orp = "\n", .ilp = "", .isep = "  ", .irp = ""});

  // To a string: the default layout of ToText, or any options through a TextWriter.
  const std::string text = tarvex::LRMxN::ToText(m);
  tarvex::TextWriter csv;
  tarvex::LRMxN::Print(csv, m,
                       {.olp = "",
                        .osep = "\n",
                        .orp = "",
                        .ilp = "",
                        .isep = ",",
                        .irp = "",
                        .fmt = [](double e) { return tarvex::FormatElement(e); },
                        .align = false});
  const std::string csv_text = csv.TakeText();
  std::cout << text << "\n" << csv_text << "\n";

  // Vectors likewise.
  const std::vector<double> v = {0.1, 2.0, -3.5};
  tarvex::LRN::Print(out, v, "[", ", ", "]\n", tarvex::FormatElement);

  const bool ok =
      text == "( (  1 -22.5     3)\n  (400     5 0.125) )" && csv_text == "1,-22.5,3\n400,5,0.125";
  return ok ? 0 : 1;
}
