// The written material of the sample packet: its people, its areas and their conversations.
// SampleContent turns these into messages with headers, quotes and signatures.
#pragma once

#include <vector>

namespace soupgen {

// How a person's From value is written.
enum class FromForm {
    angle, // Name <addr>
    paren, // addr (Name)
    bare,  // addr
};

// How a person introduces the text they quote.
enum class Attribution {
    inArticle, // In article <id>, FROM wrote:   (news; mail falls back to onDate)
    nameWrote, // NAME wrote:
    onDate,    // On DATE, NAME wrote:
    fullWrote, // NAME <addr> wrote:
};

struct SamplePerson {
    const char* name; // UTF-8
    const char* address;
    FromForm form;
    int zone; // minutes east of UTC
    Attribution attribution;
    const char* organization; // "" for none
    const char* software;     // newsreader or mailer, "" for none
    const char* signature;    // lines after "-- ", "" for none
};

// Everyone who writes in the sample packet; the values index samplePeople().
enum Who {
    tom,
    greg,
    marta,
    ray,
    hiroshi,
    pat,
    colin,
    daniel,
    eleanor,
    juergen,
    siobhan,
    zoe,
    mikhail,
    sigridur,
    bill,
    karen,
    jose,
    anna,
    luke,
    listOwner,
    dana,
    ruth,
    lukasz,
    priya,
    pcparts,
    labAdmin,
    registrar,
    pipelineSupport,
    walt,
    irene,
    sam,
    harold,
    beverly,
    norm,
};

enum PostFlags : unsigned {
    noQuote = 1,        // answers without quoting
    noSignature = 2,    // no signature even if the author has one
    noFinalNewline = 4, // the body's last line has no line end
    latin1 = 8,         // sent in ISO-8859-1 rather than UTF-8
    sentByUser = 16,    // the packet owner's own mail: quoted by others, not in the packet
};

struct SamplePost {
    Who author;
    int parent;       // post of the same thread answered; -1 for none
    int delayMinutes; // after the parent, or after the thread's start
    unsigned flags;
    const char* text; // the author's own words; a leading line end is ignored
    int cc = -1;      // a Who copied on personal mail, or -1
};

struct SampleThread {
    const char* subject;
    int startDay;    // days after the area's first day
    int startMinute; // UTC minute of that day
    std::vector<SamplePost> posts;
    const char* newsgroups = nullptr; // crossposted thread: its Newsgroups value
};

enum class AreaType { news, list, personal };

struct SampleAreaText {
    const char* name;
    const char* kind;
    AreaType type;
    const char* address; // the newsgroup, the list's address, or the packet owner's address
    const char* owner;   // the list's envelope sender ("" outside lists)
    int year, month, day;
    std::vector<SampleThread> threads;
};

const std::vector<SamplePerson>& samplePeople();
const std::vector<SampleAreaText>& sampleAreaTexts();

} // namespace soupgen
