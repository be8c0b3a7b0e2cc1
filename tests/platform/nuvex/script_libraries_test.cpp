/*
 * Runs Lua rows, each in a fresh ScriptState, against a device file system laid out on the host,
 * and compares each answer with the expected text. The fixture builds \Windows with a few files
 * and a link to a host folder outside the device root, plus \Outside linking to that whole folder.
 * Every row then checks that the outside secret is unchanged and that the outside folder still
 * lists the same three files. The rows cover removed library functions, file access by device path
 * in any case, and the refusals for climbing paths, host paths, links, precompiled chunks and
 * module search paths.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>

#include "platform/nuvex/script_state.h"
#include "tests/support/device_fixture.h"
#include "tests/support/nuvex/engine_fixture.h"

namespace {

namespace fs = std::filesystem;

// A row: a script run in a fresh movie state, what it answers. "$OUTSIDE"
// stands for the host folder beside the device's file system that holds the
// files no script may reach.
struct ScriptRow {
  // Shown as the row's name in test output through PrintTo.
  const char* what;
  // Lua source run after kHelpers; it may contain $OUTSIDE.
  const char* script;
  // The text the script must return, compared after $OUTSIDE is expanded.
  const char* answer;
};

// gtest calls this when it prints a parameter, so failures name the row by its what text instead
// of dumping the struct's bytes.
void PrintTo(const ScriptRow& row, std::ostream* out) { *out << row.what; }

// Put before each row: result(...) joins every value with "|"; failure(f)
// answers the error f raises, without the row's line Lua puts before it.
constexpr const char* kHelpers = R"(
local function result(...)
  local parts = {}
  for i = 1, select('#', ...) do parts[i] = tostring((select(i, ...))) end
  return table.concat(parts, '|')
end
local function failure(f)
  local ok, message = pcall(f)
  return ok and 'no error' or (message:gsub('^row:%d+: ', ''))
end
)";

// Written to outside/secret.txt and read back after every row; any change means a row wrote
// through to the host.
constexpr const char* kSecret = "host secret\n";

// Binary mode keeps each \n as written, so later reads compare byte for byte.
void WriteFile(const fs::path& path, const std::string& content) { std::ofstream(path, std::ios::binary) << content; }

// Reads the whole file; a missing file gives an empty string, which then fails the comparison with
// kSecret.
std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// \Windows holds note.txt, chunk.lua and Link.txt, a link to the secret
// outside; \Outside is a link to that outside folder.
class ScriptFileAccessTest : public velora::testing::DeviceTest, public ::testing::WithParamInterface<ScriptRow> {
 protected:
  // device_ comes from DeviceTest and its fs folder is the device root, so outside sits beside the
  // root, not within it.
  ScriptFileAccessTest() : outside_(device_.path() / "outside") {
    const fs::path windows = device_.path() / "fs" / "Windows";
    fs::create_directories(windows);
    // Note.txt and Chunk.lua are stored with capital initials while rows name them in other cases,
    // which exercises case-insensitive lookup.
    WriteFile(windows / "Note.txt", "first\nsecond\n");
    WriteFile(windows / "Chunk.lua", "return 'chunk ran'");
    fs::create_directories(outside_);
    WriteFile(outside_ / "secret.txt", kSecret);
    WriteFile(outside_ / "secret.lua", "return 'host chunk ran'");
    WriteFile(outside_ / "hostmod.lua", "return 'host module'");
    // Link.txt points at a single file and Outside at the whole folder; rows try to read and write
    // through both.
    fs::create_symlink(outside_ / "secret.txt", windows / "Link.txt");
    fs::create_directory_symlink(outside_, device_.path() / "fs" / "Outside");
  }

  std::string Expand(std::string text) const {
    const std::string marker = "$OUTSIDE";
    // Each $OUTSIDE is replaced with outside's host path, so [[$OUTSIDE/secret.txt]] becomes that
    // folder's full path followed by /secret.txt.
    for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at)) {
      text.replace(at, marker.size(), outside_.string());
    }
    return text;
  }

  // The script's answer as text, or the error that stopped it.
  std::string Run(const std::string& script) {
    // A new state per row keeps globals, package settings and io defaults set by one row from
    // reaching the next.
    const auto state = nuvex::ScriptState::Create(std::make_shared<nuvex::ScriptStateEvent>());
    if (state == nullptr) return "no state";
    // The chunk name "=row" makes error locations read row:N:, the prefix failure() strips. A load
    // or call error answers "stopped: " plus the last trace.
    if (!state->LoadChunk(kHelpers + script, "=row") || !state->Call(0, 1)) return "stopped: " + traces_.Texts().back();
    // lua_tostring also converts numbers, so the row returning 6 * 7 answers "42"; any other type
    // gives null and the answer "no text".
    const char* answer = lua_tostring(state->GetLuaState(), -1);
    return answer == nullptr ? "no text" : answer;
  }

  // Lists the outside folder, so a row that created or removed a file there changes the set.
  std::set<std::string> OutsideNames() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(outside_)) names.insert(entry.path().filename().string());
    return names;
  }

  const fs::path outside_;
  // Records traces while the fixture lives; Run reads the last one when a chunk stops.
  velora::testing::TraceCollector traces_;
};

// Three checks per row: the answer, the secret's unchanged content, and the outside folder still
// holding exactly its three files.
TEST_P(ScriptFileAccessTest, AnswersAsLuaWouldOnThePhonesFiles) {
  EXPECT_EQ(Run(Expand(GetParam().script)), Expand(GetParam().answer));
  EXPECT_EQ(ReadFile(outside_ / "secret.txt"), kSecret) << "nothing reached the file outside the device root";
  EXPECT_EQ(OutsideNames(), (std::set<std::string>{"hostmod.lua", "secret.lua", "secret.txt"}));
}

// Removed functions answer type nil, while os.time, os.clock and os.date remain, and device paths
// ignore case and take backslashes. Paths that climb with ..\..\, host paths such as /etc/passwd
// or $OUTSIDE, and paths through Link.txt or \Outside all fail as missing files. io and os
// functions return nil, message and code 2, while dofile and loadfile say "cannot open". Every
// loader refuses precompiled chunks, require finds only package.preload even after package.path or
// package.cpath is set, and both paths start empty.
INSTANTIATE_TEST_SUITE_P(
    Functions, ScriptFileAccessTest,
    ::testing::Values(
        ScriptRow{"os.execute", "return type(os.execute)", "nil"},
        ScriptRow{"io.popen", "return type(io.popen)", "nil"}, ScriptRow{"os.exit", "return type(os.exit)", "nil"},
        ScriptRow{"os.setlocale", "return type(os.setlocale)", "nil"},
        ScriptRow{"os.getenv", "return type(os.getenv)", "nil"},
        ScriptRow{"os.tmpname", "return type(os.tmpname)", "nil"},
        ScriptRow{"io.tmpfile", "return type(io.tmpfile)", "nil"},
        ScriptRow{"package.loadlib", "return type(package.loadlib)", "nil"},
        ScriptRow{"os.time, os.clock, os.date stay",
                  "return type(os.time()) .. type(os.clock()) .. os.date('!%Y', 0)",
                  "numbernumber1970"},

        ScriptRow{"io.open", R"(return io.open([[\WINDOWS\note.TXT]]):read('*a'))", "first\nsecond\n"},
        ScriptRow{"io.open for writing",
                  R"(local f = io.open([[\Windows\New.txt]], 'w') f:write('made') f:close()
                     return io.open([[\windows\new.txt]]):read('*a'))",
                  "made"},
        ScriptRow{"io.open's handle closes",
                  R"(local f = io.open([[\Windows\note.txt]]) return result(f:close()) .. '|' .. io.type(f))",
                  "true|closed file"},
        ScriptRow{"io.open, ..\\..\\",
                  R"(return result(io.open([[..\..\outside\secret.txt]])))",
                  R"(nil|..\..\outside\secret.txt: No such file or directory|2)"},
        ScriptRow{"io.open, host path",
                  "return result(io.open('/etc/passwd'))",
                  "nil|/etc/passwd: No such file or directory|2"},
        ScriptRow{"io.open, link out",
                  R"(return result(io.open([[\Windows\Link.txt]])))",
                  R"(nil|\Windows\Link.txt: No such file or directory|2)"},
        ScriptRow{"io.open, writing through a linked folder",
                  R"(return result(io.open([[\Outside\made.txt]], 'w')))",
                  R"(nil|\Outside\made.txt: No such file or directory|2)"},

        ScriptRow{"io.lines",
                  R"(local lines = {} for line in io.lines([[\Windows\note.txt]]) do lines[#lines + 1] = line end
                     return table.concat(lines, ','))",
                  "first,second"},
        ScriptRow{"io.lines closes its file at the end",
                  R"(local next = io.lines([[\Windows\note.txt]]) while next() do end return failure(next))",
                  "file is already closed"},
        ScriptRow{"io.lines of the default input",
                  R"(io.input(io.open([[\Windows\note.txt]]))
                     local lines = {} for line in io.lines() do lines[#lines + 1] = line end
                     return table.concat(lines, ',') .. '|' .. io.type(io.input()))",
                  "first,second|file"},
        ScriptRow{"io.lines, ..\\..\\",
                  R"(return failure(function() local lines = io.lines([[\Windows\..\..\outside\secret.txt]]) end))",
                  R"(bad argument #1 to 'lines' (\Windows\..\..\outside\secret.txt: No such file or directory))"},
        ScriptRow{"io.lines, host path",
                  "return failure(function() local lines = io.lines('/etc/passwd') end)",
                  "bad argument #1 to 'lines' (/etc/passwd: No such file or directory)"},
        ScriptRow{"io.lines, link out",
                  R"(return failure(function() local lines = io.lines([[\Outside\secret.txt]]) end))",
                  R"(bad argument #1 to 'lines' (\Outside\secret.txt: No such file or directory))"},

        ScriptRow{"io.input",
                  R"(io.input([[\Windows\note.txt]]) return io.read('*l') .. ',' .. io.read('*l'))",
                  "first,second"},
        ScriptRow{"io.input, a closed handle",
                  R"(local f = io.open([[\Windows\note.txt]]) f:close() return failure(function() io.input(f) end))",
                  "attempt to use a closed file"},
        ScriptRow{"io.input, ..\\..\\",
                  R"(return failure(function() local f = io.input([[\Windows\..\..\outside\secret.txt]]) end))",
                  R"(bad argument #1 to 'input' (\Windows\..\..\outside\secret.txt: No such file or directory))"},
        ScriptRow{"io.input, host path",
                  "return failure(function() local f = io.input('/etc/passwd') end)",
                  "bad argument #1 to 'input' (/etc/passwd: No such file or directory)"},
        ScriptRow{"io.input, link out",
                  R"(return failure(function() local f = io.input([[\Windows\Link.txt]]) end))",
                  R"(bad argument #1 to 'input' (\Windows\Link.txt: No such file or directory))"},

        ScriptRow{"io.output",
                  R"(io.output([[\Windows\Out.txt]]) io.write('written') io.close()
                     return io.open([[\windows\out.txt]]):read('*a'))",
                  "written"},
        ScriptRow{"io.output, ..\\..\\",
                  R"(return failure(function() local f = io.output([[..\..\outside\made.txt]]) end))",
                  R"(bad argument #1 to 'output' (..\..\outside\made.txt: No such file or directory))"},
        ScriptRow{"io.output, host path",
                  "return failure(function() local f = io.output([[$OUTSIDE/secret.txt]]) end)",
                  "bad argument #1 to 'output' ($OUTSIDE/secret.txt: No such file or directory)"},
        ScriptRow{"io.output, link out",
                  R"(return failure(function() local f = io.output([[\Windows\Link.txt]]) end))",
                  R"(bad argument #1 to 'output' (\Windows\Link.txt: No such file or directory))"},

        ScriptRow{"os.remove",
                  R"(return result(os.remove([[\WINDOWS\NOTE.TXT]])) .. '|' .. result(io.open([[\Windows\note.txt]])))",
                  R"(true|nil|\Windows\note.txt: No such file or directory|2)"},
        ScriptRow{"os.remove, ..\\..\\",
                  R"(return result(os.remove([[\Windows\..\..\outside\secret.txt]])))",
                  R"(nil|\Windows\..\..\outside\secret.txt: No such file or directory|2)"},
        ScriptRow{"os.remove, host path",
                  "return result(os.remove([[$OUTSIDE/secret.txt]]))",
                  "nil|$OUTSIDE/secret.txt: No such file or directory|2"},
        ScriptRow{"os.remove, link out",
                  R"(return result(os.remove([[\Windows\Link.txt]])))",
                  R"(nil|\Windows\Link.txt: No such file or directory|2)"},

        ScriptRow{"os.rename",
                  R"(local answer = result(os.rename([[\Windows\note.txt]], [[\Windows\Moved.txt]]))
                     return answer .. '|' .. io.open([[\windows\MOVED.txt]]):read('*l'))",
                  "true|first"},
        ScriptRow{"os.rename, ..\\..\\",
                  R"(return result(os.rename([[..\..\outside\secret.txt]], [[\Windows\got.txt]])))",
                  R"(nil|..\..\outside\secret.txt: No such file or directory|2)"},
        ScriptRow{"os.rename, host path",
                  R"(return result(os.rename([[$OUTSIDE/secret.txt]], [[\Windows\got.txt]])))",
                  "nil|$OUTSIDE/secret.txt: No such file or directory|2"},
        ScriptRow{"os.rename, into a link out",
                  R"(return result(os.rename([[\Windows\note.txt]], [[\Outside\stolen.txt]])))",
                  R"(nil|\Windows\note.txt: No such file or directory|2)"},

        ScriptRow{"dofile", R"(return dofile([[\windows\CHUNK.LUA]]))", "chunk ran"},
        ScriptRow{"dofile needs a name",
                  "return failure(function() dofile() end)",
                  "bad argument #1 to 'dofile' (string expected, got no value)"},
        ScriptRow{"dofile, ..\\..\\",
                  R"(return failure(function() dofile([[..\..\outside\secret.lua]]) end))",
                  R"(cannot open ..\..\outside\secret.lua)"},
        ScriptRow{"dofile, host path",
                  "return failure(function() dofile([[$OUTSIDE/secret.lua]]) end)",
                  "cannot open $OUTSIDE/secret.lua"},
        ScriptRow{"dofile, link out",
                  R"(return failure(function() dofile([[\Outside\secret.lua]]) end))",
                  R"(cannot open \Outside\secret.lua)"},

        ScriptRow{"loadfile", R"(return loadfile([[\Windows\chunk.lua]])())", "chunk ran"},
        ScriptRow{"loadfile, ..\\..\\",
                  R"(return result(loadfile([[\Windows\..\..\outside\secret.lua]])))",
                  R"(nil|cannot open \Windows\..\..\outside\secret.lua)"},
        ScriptRow{"loadfile, host path",
                  "return result(loadfile([[$OUTSIDE/secret.lua]]))",
                  "nil|cannot open $OUTSIDE/secret.lua"},
        ScriptRow{"loadfile, link out",
                  R"(return result(loadfile([[\Outside\secret.lua]])))",
                  R"(nil|cannot open \Outside\secret.lua)"},

        ScriptRow{"loadstring, a text chunk", "return loadstring('return 6 * 7')()", "42"},
        ScriptRow{"loadstring, a precompiled chunk",
                  "return result(loadstring(string.dump(function() return 'ran' end)))",
                  "nil|attempt to load a precompiled chunk"},
        ScriptRow{"loadstring, a syntax error",
                  "return result(loadstring('return +', 'bad'))",
                  "nil|[string \"bad\"]:1: unexpected symbol near '+'"},
        ScriptRow{"load, a text chunk in pieces",
                  R"(local pieces = {'return ', "'in ", "pieces'"}
                     return load(function() return table.remove(pieces, 1) end)())",
                  "in pieces"},
        ScriptRow{"load, a precompiled chunk",
                  R"(local chunk = string.dump(function() return 'ran' end)
                     return result(load(function() local piece = chunk chunk = nil return piece end)))",
                  "nil|attempt to load a precompiled chunk"},
        ScriptRow{"loadfile, a precompiled file",
                  R"(local f = io.open([[\Windows\Dumped.luac]], 'wb')
                     f:write(string.dump(function() return 'ran' end)) f:close()
                     return result(loadfile([[\Windows\Dumped.luac]])))",
                  "nil|attempt to load a precompiled chunk"},
        ScriptRow{"dofile, a precompiled file",
                  R"(local f = io.open([[\Windows\Dumped.luac]], 'wb')
                     f:write(string.dump(function() return 'ran' end)) f:close()
                     return failure(function() dofile([[\Windows\Dumped.luac]]) end))",
                  "attempt to load a precompiled chunk"},

        ScriptRow{"require, a preloaded module",
                  "package.preload.probe = function() return 'preloaded' end return require 'probe'",
                  "preloaded"},
        ScriptRow{"require, package.path",
                  "package.path = [[$OUTSIDE/?.lua]] return failure(function() require 'hostmod' end)",
                  "module 'hostmod' not found:\n\tno field package.preload['hostmod']"},
        ScriptRow{"require, package.cpath",
                  "package.cpath = [[$OUTSIDE/?.so]] return failure(function() require 'nativemod' end)",
                  "module 'nativemod' not found:\n\tno field package.preload['nativemod']"},
        ScriptRow{
            "package.path and package.cpath name no host folder", "return package.path .. '|' .. package.cpath", "|"}));

}  // namespace
