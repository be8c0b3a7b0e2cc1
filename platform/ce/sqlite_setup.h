// SQLite's settings for the whole process, made before its first connection.
#pragma once

namespace ce::sqlite {

// Called before every open; the settings are made once, by the first caller.
// SQLite gives each new page cache a bulk of 20 pages up front, which every
// connection would otherwise touch page by page as it opens: some 130 page
// faults at a start, which the shell pays before its home page for databases
// that mostly read a handful of pages. Without the bulk, a cache takes its
// pages from the heap as it needs them.
void SetUpProcess();

}  // namespace ce::sqlite
