/*
 * Wraps a file sink so that exceptions from opening, writing or flushing the file stop here
 * instead of reaching the logger. Each line passes Ready, which opens a shut file once its next
 * try is due; a write or flush that throws goes to Fail, which drops the file and sets the next
 * try. The base sink holds its mutex around the overridden methods, so Open and writing lock that
 * mutex themselves, while the private helpers expect it held.
 */
#include "runtime/logging/guarded_file_sink.h"

#include <cstdio>
#include <exception>
#include <utility>

namespace tern {

namespace {

std::chrono::steady_clock::time_point SteadyNow() { return std::chrono::steady_clock::now(); }

void ToStandardError(const std::string& line) {
    std::fputs(line.c_str(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

}  // namespace

GuardedFileSink::GuardedFileSink(std::string path, Opener open, Clock clock, Notice notice)
    : path_(std::move(path)),
      open_(std::move(open)),
      clock_(clock ? std::move(clock) : Clock(SteadyNow)),
      notice_(notice ? std::move(notice) : Notice(ToStandardError)) {}

std::string GuardedFileSink::NoticeText(const std::string& path, const std::string& reason) {
    return "The log file " + path + " cannot be written (" + reason +
           "); logging goes on to the console only, and the file is tried again once a minute.";
}

std::string GuardedFileSink::Open() {
    std::lock_guard lock(mutex_);
    if (file_) return {};
    std::string error = TryOpen();
    if (!error.empty()) {
        // The caller says why; a failure while the file stays shut is the same one.
        noticed_ = true;
        next_try_ = clock_() + kRetryInterval;
    }
    return error;
}

bool GuardedFileSink::writing() {
    std::lock_guard lock(mutex_);
    return file_ != nullptr;
}

std::string GuardedFileSink::TryOpen() {
    try {
        std::shared_ptr<spdlog::sinks::sink> file = open_();
        if (!file) return "the file could not be opened";
        // Done before file_ is set, so an exception here leaves the sink shut rather than half set
        // up.
        file->set_formatter(formatter_->clone());
        file_ = std::move(file);
        lines_since_open_ = 0;
        return {};
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

bool GuardedFileSink::Ready() {
    if (file_) return true;
    const auto now = clock_();
    // next_try_ starts at the clock's epoch, so the first line may open the file at once. After a
    // failure at 100 s, lines are dropped until 160 s.
    if (now < next_try_) return false;
    if (TryOpen().empty()) return true;
    next_try_ = now + kRetryInterval;
    return false;
}

void GuardedFileSink::Fail(const std::string& reason) {
    try {
        file_.reset();  // closing a file that cannot take its last bytes reports nothing
    } catch (...) {
        file_ = nullptr;
    }
    next_try_ = clock_() + kRetryInterval;
    if (noticed_) return;
    noticed_ = true;
    try {
        notice_(NoticeText(path_, reason));
    } catch (...) {
    }
}

void GuardedFileSink::sink_it_(const spdlog::details::log_msg& msg) {
    if (!Ready()) return;
    try {
        file_->log(msg);
        // Lets flush_ tell a flush that carried lines from one just after a reopen, which proves
        // nothing about the disk.
        ++lines_since_open_;
    } catch (const std::exception& e) {
        Fail(e.what());
    } catch (...) {
        Fail("unknown error");
    }
}

void GuardedFileSink::flush_() {
    if (!file_) return;
    try {
        // A line accepted by log may still sit in a buffer, so only a flush can show that writing
        // works again.
        file_->flush();
        // Lines reached the file again: a later failure is a new one, and said.
        if (lines_since_open_ > 0) noticed_ = false;
    } catch (const std::exception& e) {
        Fail(e.what());
    } catch (...) {
        Fail("unknown error");
    }
}

void GuardedFileSink::set_formatter_(std::unique_ptr<spdlog::formatter> formatter) {
    // Kept for files opened later; the open file gets its own clone.
    formatter_ = std::move(formatter);
    if (file_) file_->set_formatter(formatter_->clone());
}

}  // namespace tern
