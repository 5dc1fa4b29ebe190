/*
 * Routes the store's error messages, questions, busy ticks and memory checks to one replaceable
 * reporter object. A built-in default, which shows nothing and answers false, is used until
 * setStoreReporter installs another.
 */
#include "store/StoreReporter.h"

#include "ui/Memory.h"

#include <cerrno>
#include <cstring>

bool StoreReporter::report(ReportKind, const std::string&) {
    return false;
}

void StoreReporter::spinnerTick() {}

bool StoreReporter::memoryLow() {
    return lowMemory();
}

namespace {
StoreReporter defaultReporter;
StoreReporter* current = &defaultReporter;
} // namespace

StoreReporter& storeReporter() {
    return *current;
}

void setStoreReporter(StoreReporter* reporter) {
    current = reporter ? reporter : &defaultReporter;
}

void storeError(const std::string& text) {
    current->report(ReportKind::error, text);
}

bool storeAskYesNo(const std::string& text) {
    // With the default reporter, every question is answered No.
    return current->report(ReportKind::confirmation, text);
}

void storeSpinnerTick() {
    current->spinnerTick();
}

bool storeMemoryLow() {
    return current->memoryLow();
}

std::string lastErrorText() {
    int err = errno;
    // errno 0 means the failure set no error number, which is taken to be an end of file.
    if (err == 0) return "Unexpected end of file";
    return std::strerror(err);
}
