/*
 * Keeps picklists as TCollection items: plain owned strings in TPickList, and four-line
 * TGroupEntry records in TGroupPickList. Loading goes loadList, readFrom, then the virtual
 * readItem and insertText; saving goes saveList, fileContents, then the virtual writeItem. These
 * virtual steps let the subclass change the record format without touching either path. Each item
 * is freed with freeItem, so a list must free only items of its own kind.
 */
#include "store/PickList.h"

#include "store/FileSignature.h"
#include "store/StoreReporter.h"
#include "sys/AtomicFile.h"
#include "sys/CaseFile.h"
#include "sys/WholeFile.h"
#include "ui/Memory.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

// Only the line feed is removed; a carriage return before it stays part of the line.
bool readPickLine(std::string_view& in, std::string& line) {
    if (in.empty()) return false;
    size_t end = in.find('\n');
    if (end == std::string_view::npos) {
        line.assign(in);
        in = {};
    } else {
        line.assign(in.substr(0, end));
        in.remove_prefix(end + 1);
    }
    return true;
}

std::string pickListPath(const std::string& workDir, int k) {
    std::string dir = workDir;
    // A trailing slash is added once, so "/w" and "/w/" both give "/w/KELVARA.PL3" for k 3. An
    // empty directory gives a bare relative name.
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return findFileNoCase(dir + "KELVARA.PL" + std::to_string(k));
}

TPickList::TPickList(const std::string& aPath, ccIndex aLimit, ccIndex aDelta)
    : TPickList(aPath, aLimit, aDelta, DeferLoad{}) {
    // A call made in this constructor body reaches TPickList's own readItem, which is why
    // TGroupPickList defers the load.
    loadList();
}

TPickList::TPickList(const std::string& aPath, ccIndex aLimit, ccIndex aDelta, DeferLoad)
    : TCollection(aLimit, aDelta), path(aPath) {}

TPickList::~TPickList() {
    shutDown();
}

std::string TPickList::itemText(ccIndex i) {
    auto* s = static_cast<std::string*>(at(i));
    return s ? *s : std::string();
}

void TPickList::putItem(ccIndex i, std::string text) {
    // An index outside the list is ignored and no entry is made.
    if (!validIndex(i, count - 1)) return;
    atPut(i, new std::string(std::move(text)));
}

ccIndex TPickList::insertText(std::string text) {
    auto* s = new std::string(std::move(text));
    ccIndex i = insert(s);
    // When insert gives a negative index, the new string is deleted so that it does not leak.
    if (i < 0) delete s;
    return i;
}

void TPickList::replaceText(ccIndex i, const std::string& text) {
    // The old entry is taken before putItem overwrites its slot and is freed afterward with the
    // virtual freeItem. On a TGroupPickList this replaces the record, so its three extra texts
    // become empty.
    void* old = at(i);
    if (!old) return;
    putItem(i, text);
    freeItem(old);
}

void TPickList::loadList() {
    freeAll();
    std::string bytes;
    // A file that cannot be read leaves the list empty with no message.
    if (!readWholeFile(path, bytes)) return;
    if (!readFrom(bytes))
        storeError(path + " file is corrupt or incompatible Re-enter data into picklist");
}

bool TPickList::saveList() {
    WriteResult result = writeFileAtomically(path, fileContents());
    if (result == WriteResult::ok) return true;
    // errno is read at once, before building the message can change it.
    int err = errno;
    storeError((result == WriteResult::createFailed ? "Couldn't save to " : "Unable to write to ") +
               path + "\n" + std::strerror(err));
    return false;
}

void TPickList::deleteItem(ccIndex i) {
    atFree(i);
}

void TPickList::freeItem(void* item) {
    delete static_cast<std::string*>(item);
}

void TPickList::writeItem(ccIndex i, std::string& out) {
    out += itemText(i);
    out += '\n';
}

bool TPickList::readItem(std::string_view& in) {
    std::string line;
    if (!readPickLine(in, line)) return false;
    insertText(std::move(line));
    return true;
}

bool TPickList::readFrom(std::string_view bytes) {
    if (!signatureMatches(bytes.data(), bytes.size())) return false;
    bytes.remove_prefix(std::min(bytes.size(), fileSignatureSize));
    // An entry is read before the memory check, so the entry that met low memory is still kept.
    while (readItem(bytes) && !lowMemory()) {}
    return true;
}

std::string TPickList::fileContents() {
    std::string out(FileSignature, fileSignatureSize);
    for (ccIndex i = 0; i < count; ++i)
        writeItem(i, out);
    return out;
}

TGroupPickList::TGroupPickList(const std::string& aPath, ccIndex aLimit, ccIndex aDelta)
    : TPickList(aPath, aLimit, aDelta, DeferLoad{}) {
    loadList();
}

TGroupPickList::~TGroupPickList() {
    // Freed here: the base destructor would free the records as plain texts.
    shutDown();
}

std::string TGroupPickList::itemText(ccIndex i) {
    auto* e = static_cast<TGroupEntry*>(at(i));
    return e ? e->text : std::string();
}

void TGroupPickList::putItem(ccIndex i, std::string text) {
    if (!validIndex(i, count - 1)) return;
    atPut(i, new TGroupEntry{std::move(text), {}});
}

ccIndex TGroupPickList::insertText(std::string text) {
    auto* e = new TGroupEntry{std::move(text), {}};
    ccIndex i = insert(e);
    if (i < 0) delete e;
    return i;
}

void TGroupPickList::freeItem(void* item) {
    delete static_cast<TGroupEntry*>(item);
}

void TGroupPickList::writeItem(ccIndex i, std::string& out) {
    auto* e = static_cast<TGroupEntry*>(at(i));
    if (!e) return;
    // Writes four lines in the order text, extra[0], extra[1], extra[2], which is the order
    // readItem takes them back.
    for (const std::string* s : {&e->text, &e->extra[0], &e->extra[1], &e->extra[2]}) {
        out += *s;
        out += '\n';
    }
}

bool TGroupPickList::readItem(std::string_view& in) {
    // The unique_ptr frees the record when there is no line left or when insert refuses it.
    // release runs only once the list owns the record.
    auto e = std::make_unique<TGroupEntry>();
    if (!readPickLine(in, e->text)) return false;
    for (std::string& s : e->extra)
        readPickLine(in, s);
    if (insert(e.get()) >= 0) e.release();
    return true;
}
