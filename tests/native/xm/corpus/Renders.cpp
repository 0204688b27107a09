/*
 * Runs the two renderers as child processes and reports, for each render, the WAV path and a
 * one-line error. RunProgram spawns a program with stdout and stderr sent to one log file and
 * waits for it. Run deletes any old WAV first, then turns a nonzero status or a missing WAV into
 * an error carrying the log's last line. openmpt123 renders are cached per filter folder: a
 * ".done" marker plus a byte-identical copy of the module lets a later call skip the render.
 */
#include "tests/native/xm/corpus/Renders.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

extern char** environ;

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string LastLine(const std::string& path) {
    std::string text = ReadAll(path);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    size_t start = text.find_last_of('\n');
    return start == std::string::npos ? text : text.substr(start + 1);
}

RenderResult Run(const std::string& program, const std::vector<std::string>& args, const std::string& wav) {
    std::error_code ignored;
    // Removing the old WAV first means the exists check below only passes for a file this run
    // wrote.
    fs::remove(wav, ignored);
    std::string log = wav + ".log";
    int status = RunProgram(program, args, log);
    if (status != 0)
        return {wav, fs::path(program).filename().string() + " exited with " + std::to_string(status) + ": " +
                         LastLine(log)};
    if (!fs::exists(wav)) return {wav, fs::path(program).filename().string() + " wrote no " + wav};
    return {wav, ""};
}

}  // namespace

int RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& logPath) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The dup2 is queued after the open, so stderr is pointed at the already opened log and both
    // streams share it; the log is truncated on each run.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid;
    int started = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return -1;
    int status = 0;
    // A child ended by a signal, or a failed wait, also gives -1, the same value as a failed
    // start.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

RenderResult RenderWithOpenmpt(const std::string& openmpt123, const std::string& module, int filter,
                               const std::string& scratch) {
    fs::path folder = fs::path(scratch) / ("openmpt-filter" + std::to_string(filter));
    fs::create_directories(folder);
    fs::path copy = folder / fs::path(module).filename();
    std::string wav = copy.string() + ".wav";
    fs::path finished = wav + ".done";  // written only once a render has completed
    std::string bytes = ReadAll(module);
    // Reuse needs both the marker and a copy equal byte for byte to the module now on disk; a
    // changed module falls through and is rendered again.
    if (fs::exists(finished) && ReadAll(copy.string()) == bytes) return {wav, ""};
    std::error_code ignored;
    // The marker goes before the copy is rewritten, so a render cut short is never taken as
    // finished next time.
    fs::remove(finished, ignored);
    std::ofstream(copy, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    RenderResult result = Run(openmpt123, {"--render",      "--force", "--quiet",      "--no-float",
                                           "--dither",      "0",       "--samplerate", "48000",
                                           "--channels",    "2",       "--subsong",    "0",
                                           "--repeat",      "0",       "--ctl",        "play.at_end=stop",
                                           "--output-type", "wav",     "--filter",     std::to_string(filter),
                                           copy.string()},
                              wav);
    // The marker is written only when Run reported no error, so failed renders are retried on the
    // next call.
    if (result.error.empty()) std::ofstream(finished).put('\n');
    return result;
}

RenderResult RenderWithXmrender(const std::string& xmrender, const std::string& module,
                                const std::vector<std::string>& options, const std::string& folder,
                                const std::string& scratch) {
    fs::path dir = fs::path(scratch) / folder;
    fs::create_directories(dir);
    std::string wav = (dir / fs::path(module).filename()).string() + ".wav";
    std::vector<std::string> args = options;
    args.push_back(module);
    args.push_back(wav);
    return Run(xmrender, args, wav);
}
