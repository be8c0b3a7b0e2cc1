// The scene of a movie as text, for `velora-device scene` and for tests. One
// line each, UTF-8, every line ending in "\n":
//   movie <path>
//   locale <name>
//   frames <count>
//   viewport <x> <y> <width> <height>
// then the root's children in order, depth first, indented two spaces per
// level below the root:
//   dock <name>                       a group
//   component <clip> visible=<yes|no> opacity=<value> smart=<yes|no>
//   list first=<row> rows=<count> selected=<index>   a list, then its realized
//     item <index> <clip>                           rows by index (not its children)
//   text font=<name> size=<pixels> bold=<yes|no> italic=<yes|no> underline=<yes|no>
//     strikeout=<yes|no> width=<layout width>       a text element, on one line
// <clip> is <library>/<character>, or "-" before a clip is set; <value> is the
// 16.16 opacity as a decimal number, at most five decimals, without trailing
// zeros ("100", "37.5").
#pragma once

#include <string>

namespace nuvex {

class Movie;

std::string DumpScene(const Movie& movie);

}  // namespace nuvex
