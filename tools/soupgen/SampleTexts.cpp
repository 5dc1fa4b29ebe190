/*
 * Holds the fixed text of the sample packet: one table of people, and six lists of threads whose
 * messages name their authors by Who enumerators that select rows of that table. samplePeople and
 * sampleAreaTexts each build their vector once, in a function-local static, and return a const
 * reference to it. The six thread builders in the anonymous namespace return fresh vectors, and
 * sampleAreaTexts calls each of them once while its own static is first initialised. A thread
 * gives a subject, two numbers and its messages. A message gives an author, a reply position, a
 * further number, flags and its body, and sometimes one more person.
 */
#include "tools/soupgen/SampleTexts.h"

namespace soupgen {

// Builds the author table on the first call and keeps it for the rest of the program; C++
// initialises a function-local static exactly once, even when several threads call at the same
// time. The using-enum declarations let the rows write paren, angle and bare (FromForm) and
// inArticle, fullWrote, nameWrote and onDate (Attribution) unqualified. Each row holds a display
// name, an address, a FromForm, a signed number, an Attribution, two strings that are empty in
// most rows, and a last text block that may span lines through \n or be empty. Names and blocks
// include letters outside ASCII.
const std::vector<SamplePerson>& samplePeople() {
    using enum FromForm;
    using enum Attribution;
    // Indexed by Who: keep the order of that enum.
    static const std::vector<SamplePerson> people = {
        {"Tom Harlan", "tharlan@dialup.example.net", paren, -300, inArticle,
         "Prairie Dialup Services", "tin [UNIX 1.3 950824BETA PL0]",
         "Tom Harlan  <tharlan@dialup.example.net>\n"
         "Slackware on a 486DX2/66.  It worked yesterday."},
        {"Greg Sorensen", "gsorensen@cs.midwest.example.org", angle, -300, inArticle,
         "Dept. of Computer Sciences", "TRN 3.6",
         "Greg Sorensen                      Dept. of Computer Sciences\n"
         "gsorensen@cs.midwest.example.org   \"Read the HOWTO.  Then read it again.\""},
        {"Marta Ilves", "marta.ilves@ut.example.net", angle, 180, fullWrote, "", "",
         "Marta Ilves * marta.ilves@ut.example.net * Tartu"},
        {"Ray Kowalczyk", "kd9xq@bbs.example.com", bare, -240, nameWrote,
         "The Basement BBS, 14.4k, 24 hours", "",
         "Ray Kowalczyk  KD9XQ  kd9xq@bbs.example.com\n73 from the basement shack"},
        {"Hiroshi Tanaka", "tanaka@lab.example.com", paren, 540, onDate, "", "Gnus v5.1", ""},
        {"Pat O'Donnell", "pod@shore.example.net", angle, 60, nameWrote, "", "",
         "Pat O'Donnell -- pod@shore.example.net -- Galway"},
        {"Colin MacRae", "cmacrae@student.example.org", angle, 60, nameWrote, "", "", ""},
        {"Daniel Brooks", "dbrooks@example.com", bare, -300, inArticle, "", "", ""},
        {"Eleanor Voss", "evoss@library.example.org", angle, -300, onDate,
         "Public Library, Reference Desk", "Mozilla 2.01 (Win95; I)",
         "Eleanor Voss                       evoss@library.example.org\n"
         "Reference librarian.  Opinions mine, books the city's."},
        {"Jürgen Weiß", "weiss@stud.example.net", paren, 60, fullWrote, "", "",
         "Jürgen Weiß, Göttingen"},
        {"Siobhan Kelly", "skelly@shore.example.net", angle, 0, nameWrote, "", "", ""},
        {"Zoë Ashworth", "zoe@leeds.example.org", angle, 0, onDate, "", "", "Zoë Ashworth · Leeds"},
        {"Mikhail Orlov", "orlov@phys.example.net", paren, 180, inArticle, "", "",
         "М. Орлов / M. Orlov     orlov@phys.example.net"},
        {"Sigríður Jónsdóttir", "sigridur@reykjavik.example.net", angle, 0, fullWrote, "", "",
         "Sigríður Jónsdóttir, Reykjavík"},
        {"Bill Haney", "bhaney@netcom.example.com", paren, -480, onDate, "",
         "Forte Free Agent 1.0.82", ""},
        {"Karen Lindqvist", "karen@wheel.example.org", angle, 120, nameWrote, "", "",
         "Karen Lindqvist -- 14,000 miles on a 1983 Trek 720"},
        {"José Ortega", "jortega@unizar.example.net", angle, 120, onDate, "", "",
         "José Ortega · Zaragoza"},
        {"Anna Becker", "anna.becker@example.net", bare, 120, nameWrote, "", "", ""},
        {"Luke Pemberton", "lpemberton@example.org", angle, -240, fullWrote, "", "", ""},
        {"Touring list owner", "owner-touring@lists.example.org", angle, -240, nameWrote, "", "",
         ""},
        {"Dana Whitfield", "dana@pipeline.example.net", angle, -240, onDate, "", "Pine 3.93",
         "Dana Whitfield  dana@pipeline.example.net"},
        {"Ruth Whitfield", "RuthW@aol.example.com", angle, -240, nameWrote, "",
         "AOL 3.0 for Windows 95", ""},
        {"Łukasz Nowak", "lnowak@survey.example.com", angle, -240, onDate, "", "",
         "Łukasz Nowak\nSurvey Methods Group"},
        {"Priya Raman", "praman@survey.example.com", angle, -240, fullWrote, "", "Eudora Pro 2.1.2",
         "Priya Raman, Survey Methods Group, x4127"},
        {"PC Parts Direct", "orders@pcparts.example.com", bare, -240, nameWrote, "", "", ""},
        {"Lab administrator", "root@lab.survey.example.com", bare, -240, nameWrote, "", "", ""},
        {"Conference Registration", "registration@conference.example.org", angle, -300, nameWrote,
         "", "", ""},
        {"Pipeline Support", "support@pipeline.example.net", angle, -240, nameWrote, "", "", ""},
        {"Walt Gruber", "wgruber@farmnet.example.com", angle, -300, nameWrote, "", "",
         "Walt Gruber, President, Miller Valley Astronomers\nClear skies!"},
        {"Irene Castillo", "icastillo@example.net", paren, -300, onDate, "", "",
         "Irene Castillo, Secretary, MVA"},
        {"Sam Oyelaran", "soyelaran@example.com", bare, -300, nameWrote, "", "", ""},
        {"Harold Lindgren", "hlindgren@retired.example.com", paren, -480, inArticle, "", "",
         "Harold Lindgren   hlindgren@retired.example.com\n"
         "IBM 650, 704, 7090, 360/40, and a PC I still don't trust."},
        {"Beverly Sato", "bsato@cdc-alumni.example.org", angle, -480, fullWrote, "", "",
         "Beverly Sato  bsato@cdc-alumni.example.org"},
        {"Norm Fairweather", "norm@freenet.example.org", bare, -300, nameWrote, "Lakeside Free-Net",
         "", ""},
    };
    // Returning a const reference hands every caller the same vector and stops them changing it.
    // Because threads pick rows by enumerator position, adding or removing a row in the middle
    // silently moves every later enumerator onto a different person. A message by dana, for
    // instance, would then take another row's name, address and text block. New people therefore
    // belong both at the matching place in Who and at the same place here. An empty last string,
    // as in the rows for colin or daniel, leaves that person with no text block to append.
    return people;
}

namespace {

// Builds the comp.os.linux.misc threads afresh on each call. Each message entry lists, in order, a
// Who enumerator, a reply position, a further number, a flag word, and the body as a raw string
// literal. The reply position is -1 for the opening post; otherwise it is a value below the
// entry's own position. It therefore always names an earlier message in the same list, so
// reordering messages changes what every later value names. Flags are single names joined with |,
// or 0 when none apply. Every non-empty body starts with a newline, because its text begins on the
// line after R"~(.
std::vector<SampleThread> linuxThreads() {
    // Only the first thread ends with a further string: two comma-separated group names, beginning
    // with this area's own group. In the PPP thread, ray's second post has noFinalNewline |
    // noSignature, and its literal does stop right after the exclamation mark with no newline
    // before the delimiter. Every other non-empty body here ends with one. pat's later PPP reply
    // uses 0, not 2, so that thread branches back to the opening post. The test thread opens with
    // an empty body, so a message with no text at all is covered. Its reply is flagged noQuote.
    return {
        {"2.0.0 won't compile: as86: Command not found",
         0,
         800,
         {
             {tom, -1, 0, 0, R"~(
I grabbed linux-2.0.0.tar.gz from sunsite this morning, unpacked it in
/usr/src, ran make config (took the defaults except for the NE2000
driver), make dep, make clean, then make zImage.  It gets a long way and
then stops with

  make[1]: as86: Command not found
  make[1]: *** [bootsect.o] Error 127

This is Slackware 3.0, currently running 1.2.13.  What am I missing?
)~"},
             {greg, 0, 95, 0, R"~(
as86 and ld86 come in the bin86 package.  Slackware puts it in the D
series (d/bin86.tgz); if you skipped D when you installed, pkgtool from
the CD will add it.  Otherwise bin86-0.3 is on tsx-11 and sunsite.
)~"},
             {tom, 1, 140, 0, R"~(
That got me past bootsect.o, thanks.  Now make modules dies with

  genksyms: Command not found

Do I need yet another package?
)~"},
             {marta, 2, 310, 0, R"~(
Yes: 2.0 wants newer module utilities than anything that shipped for
1.2.  Read Documentation/Changes in the kernel tree before you go any
further; it lists the minimum versions of everything.  You want
modules-2.0.0 for genksyms, insmod and friends.
)~"},
             {tom, 3, 600, 0, R"~(
modules-2.0.0 built and installed, kernel and modules built.  I copied
the new zImage over /vmlinuz and rebooted, and all I get is

  Loading linux

and then nothing.  The machine just sits there.
)~"},
             {greg, 4, 45, 0, R"~(
Did you run /sbin/lilo after copying the kernel?  LILO does not read the
file system at boot time; it loads the kernel from the sectors it noted
in its map file the last time you ran lilo.  Copy a new kernel over the
old one and those sectors now hold something else.

Boot from your rescue floppy, mount the root partition, and run lilo.
)~"},
             {tom, 5, 80, 0, R"~(
Uh, no, I didn't.  Rescue disk, mount /dev/hda2 /mnt, lilo -r /mnt, and
it boots 2.0.0.  I feel a little stupid.
)~"},
             {pat, 6, 200, 0, R"~(
Don't.  Everybody does it exactly once.  The way to make sure you never
need the floppy again is to keep the old kernel as a second entry:

  boot = /dev/hda
  prompt
  timeout = 50
  image = /vmlinuz
    label = linux
    root = /dev/hda2
  image = /vmlinuz.old
    label = old
    root = /dev/hda2

Copy the working kernel to /vmlinuz.old before you install a new one,
run lilo, and if the new one falls over you type "old" at the prompt.
)~"},
             {tom, 7, 120, 0, R"~(
Done, thanks.  Next problem: the NE2000 clone isn't found any more.
1.2.13 found it at boot without any help; 2.0.0 prints nothing about
eth0 at all and ifconfig says the device doesn't exist.
)~"},
             {marta, 8, 50, 0, R"~(
The ISA autoprobe is more careful in 2.0 and some clones don't answer
it.  Tell the driver where the card is.  At the LILO prompt:

  linux ether=10,0x300,eth0

with your card's IRQ and I/O port.  If you built it as a module,
insmod ne io=0x300 irq=10 does the same.
)~"},
             {tom, 9, 75, 0, R"~(
ether=10,0x300,eth0 did it.  I put it in lilo.conf as

  append = "ether=10,0x300,eth0"

and reran lilo (see, I learn).
)~"},
             {hiroshi, 10, 400, 0, R"~(
For what it is worth, I had the same problem with a D-Link DE-220 and
the same fix worked.  The IRQ must match the jumper on the card, not
what the DOS setup program says; the setup program on mine lies.
)~"},
             {tom, 11, 1300, noQuote, R"~(
Summary, for the next person who finds this thread in DejaNews.  Going
from Slackware 3.0 (1.2.13) to 2.0.0 took:

1. bin86 (as86, ld86) from the D series.
2. modules-2.0.0, for genksyms and insmod.  Read Documentation/Changes
   first and save yourself a day.
3. /sbin/lilo after every new kernel, and the old kernel kept as a
   second LILO image.
4. ether=IRQ,PORT,eth0 in an append line for NE2000 clones that the
   autoprobe misses.

Thanks to everyone who answered.  The machine has now been up for two
days, and the modem is faster than it ever was under 1.2.
)~"},
         },
         "comp.os.linux.misc,comp.os.linux.setup"},
        {"PPP link drops after exactly ten minutes",
         1,
         1130,
         {
             {ray, -1, 0, 0, R"~(
I use pppd 2.2.0 and chat to dial my provider.  The link comes up fine,
I can ftp and telnet, but exactly ten minutes after connecting it goes
down again.  Every time.  /var/adm/messages just says

  pppd[212]: Connection terminated.

Is there a timeout in pppd I don't know about?
)~"},
             {greg, 0, 180, 0, R"~(
Look in /etc/ppp/options for an "idle" line.  Some sample options files
come with idle 600, which is exactly your ten minutes: pppd hangs up
when no packets went either way for that long, so a telnet session you
leave sitting will trip it.
)~"},
             {ray, 1, 60, noFinalNewline | noSignature, R"~(
No idle line in options, but there was one in the script my provider
gave me: pppd ... idle 600 ... right there on the command line.  Took it
out and the link has been up for an hour.  Thanks!)~"},
             {pat, 0, 400, 0, R"~(
Also look at the provider's side.  Some terminal servers drop a line
that has been quiet for ten minutes, whatever your pppd thinks.  If the
idle option is not it, ask them; lcp-echo-interval 30 in the options
file keeps some of them happy.
)~"},
         }},
        {"Which distribution for a 386SX with 4 MB?",
         2,
         600,
         {
             {colin, -1, 0, 0, R"~(
I've been given an old 386SX/16 with 4 MB of RAM and an 80 MB IDE disk.
Is there any distribution that will install on that, and is it worth
the bother?  It would be a terminal and mail box for my flat, no X.
)~"},
             {greg, 0, 90, 0, R"~(
Slackware installs on 4 MB if you make a swap partition and turn it on
before you run setup.  Pick the A, AP and N series and leave out the
rest; that fits in about 60 MB.  It will not be fast, but for mail and
a shell it is fine.
)~"},
             {marta, 0, 240, 0, R"~(
Worth it, yes.  I ran a 386SX with 4 MB as a dial-in mail host for two
years.  Build your own kernel with only the drivers you need; a stock
kernel with every SCSI driver in it wastes memory you cannot spare.
)~"},
             {colin, 1, 500, 0, R"~(
Made the swap partition first, as you said, and I'm typing this on the
386 with tin.  The install took most of an evening.  Thanks, both.
)~"},
             {tom, 2, 300, 0, R"~(
Same here with a 386SX/20.  Also turn off the daemons you don't need in
/etc/rc.d/rc.inet2; a daemon that sleeps all day still sits in memory.
)~"},
         }},
        {"gcc: Internal compiler error: program cc1 got fatal signal 11",
         3,
         200,
         {
             {hiroshi, -1, 0, 0, R"~(
Compiling the 2.0.0 kernel, gcc 2.7.2 stops at a different file every
time with this:

gcc -D__KERNEL__ -I/usr/src/linux/include -Wall -Wstrict-prototypes -O2 -fomit-frame-pointer -fno-strength-reduce -pipe -m486 -malign-loops=2 -malign-jumps=2 -malign-functions=2 -DCPU=486 -DMODULE -DMODVERSIONS -include /usr/src/linux/include/linux/modversions.h -c -o ne.o ne.c
gcc: Internal compiler error: program cc1 got fatal signal 11

Running make again gets past that file and dies on another one.  Is
gcc 2.7.2 broken?
)~"},
             {marta, 0, 120, 0, R"~(
When gcc dies with signal 11 at random places, it is almost never gcc.
It is your hardware: memory that fails under load, a cache set too fast
in the BIOS, or a CPU that is overclocked or too hot.  A kernel build is
the hardest work most machines ever do, which is why it shows up there
first.  Try slower memory timings in the BIOS, or pull one SIMM at a
time.
)~"},
             {hiroshi, 1, 1440, 0, R"~(
You were right.  One of the four SIMMs is bad; without it the kernel
builds ten times in a row without an error.  I would never have
guessed the memory.
)~"},
         }},
        {"test",
         4,
         1290,
         {
             {daniel, -1, 0, noSignature, ""},
             {pat, 0, 60, noQuote, R"~(
Please use misc.test for test posts; its autoresponders will tell you
that your article got out.  Posts here go to many thousands of sites.
)~"},
         }},
    };
}

// Builds the rec.arts.books threads. Their first numbers run 0, 1, 3, 4, 5, 7, so not every value
// is used, and they rise in list order. Several bodies carry text outside ASCII, written straight
// into the literals: Cyrillic in mikhail's replies, accented Icelandic letters in sigridur's, and
// Japanese in hiroshi's opening post. Only juergen's opening post carries latin1. Its non-ASCII
// letters are umlauts, which Latin-1 has. Latin-1 has no Cyrillic or Japanese characters, so those
// bodies could not take that flag without losing text.
std::vector<SampleThread> booksThreads() {
    // bill's first reply in the Great Expectations thread is a single unbroken line far wider than
    // any other body here, like the compiler command in the Linux area. Code that wraps, measures
    // or limits line width therefore meets overlong input in both areas. In the War and Peace
    // thread, three messages form a chain with positions 0, 1 and 2. siobhan's closing reply then
    // returns to 0 and carries noQuote, and juergen's thank-you in the next thread but one does
    // the same with position 1.
    return {
        {"Rereading Middlemarch",
         0,
         900,
         {
             {eleanor, -1, 0, 0, R"~(
I am rereading Middlemarch for the first time since college, and I had
forgotten how funny it is.  Mr. Brooke alone is worth the price: "I went
into that a great deal at one time."  Has anyone else found that the
book changes completely once you are no longer twenty?
)~"},
             {siobhan, 0, 200, 0, R"~(
Completely.  At twenty I read it as Dorothea's story and thought
Casaubon was a joke.  At forty he is the most frightening character in
the book, because I have met him, and on bad days I have been him.
)~"},
             {daniel, 1, 150, 0, R"~(
Casaubon is frightening, but Lydgate is the one who gets me.  Eliot
lets you watch him make every small choice that ruins him and never
once cheats by making one of them large.
)~"},
             {eleanor, 2, 300, 0, R"~(
Yes, Lydgate and Rosamond.  "Marriage, which has been the bourne of so
many narratives, is still a great beginning."  She keeps telling you
what the book is about, and you still do not see it coming.
)~"},
             {zoe, 0, 700, 0, R"~(
Middlemarch was the first long novel I finished on my own, at fourteen,
and I understood about a third of it.  Every reread since has given me
another third.  I am saving the last third for old age.
)~"},
         }},
        {"Translations of War and Peace?",
         1,
         1000,
         {
             {daniel, -1, 0, 0, R"~(
I want to finally read War and Peace this summer.  Which translation?
The library has Maude, Garnett and a Penguin by Rosemary Edmonds.  I
don't read Russian.
)~"},
             {mikhail, 0, 240, 0, R"~(
Maude, if you can only choose one: the Maudes knew Tolstoy, and he
approved of their work.  Edmonds is smoother to read.  One thing no
translation can keep is the title itself, «Война и мир».  In Tolstoy's
spelling the last word was «миръ», peace; another word, «міръ», meant
the world and the village community.  Since the spelling reform of 1918
both are written «мир», and a Russian reader today hears both at once.
)~"},
             {eleanor, 1, 300, 0, R"~(
That is fascinating, thank you.  Is that why some critics talk about
the book as "war and the world"?
)~"},
             {mikhail, 2, 400, 0, R"~(
Partly.  It is mostly a misunderstanding that gets repeated, but the
echo is real for a modern reader.  Start with Maude and enjoy it, and
do not skip the second epilogue, whatever people tell you.  Удачи!
)~"},
             {siobhan, 0, 1000, noQuote, R"~(
Whichever you pick, get an edition with a list of the characters and
all their names.  Natasha is also Natalya Ilyinichna and Natashenka and
the young countess, and it took me a hundred pages to notice.
)~"},
         }},
        {"Novels set in Iceland",
         3,
         640,
         {
             {zoe, -1, 0, 0, R"~(
I am going to Iceland in June.  Can anyone recommend novels set there,
old or new, in English translation?
)~"},
             {sigridur, 0, 500, 0, R"~(
Halldór Laxness above all: Sjálfstætt fólk, Independent People in
English, is the book about Iceland.  Bjartur of Summerhouses will make
you furious, and you will not be able to stop reading.  Then the sagas:
Njáls saga and Laxdæla saga are both in Penguin Classics.
)~"},
             {zoe, 1, 200, 0, R"~(
Thank you!  Independent People is ordered.  Is Laxness hard going?
)~"},
             {sigridur, 2, 300, 0, R"~(
Not hard, but slow, like the weather.  Góða ferð, and take a warm
sweater even in June.
)~"},
         }},
        {"Die Blechtrommel in English",
         4,
         520,
         {
             {juergen, -1, 0, latin1, R"~(
Hallo from Göttingen.  A friend in Toronto asks me whether Günter Grass
reads well in English.  I only know Die Blechtrommel in German, where
half of the fun is Oskar's voice.  Has anyone here read the translation
by Ralph Manheim (The Tin Drum)?  Does Oskar still sound like Oskar?

Also a question of taste: is Döblin's Berlin Alexanderplatz known at all
in English-speaking countries?  For me it belongs beside Ulysses.
)~"},
             {eleanor, 0, 400, 0, R"~(
Manheim's Tin Drum is very good; Oskar is there, drum and glass-shattering
voice and all.  I read it at university and can still hear him.  Berlin
Alexanderplatz is much less known here, mostly through the Fassbinder
series.
)~"},
             {juergen, 1, 600, noQuote, R"~(
Thank you, I will tell him to start with Manheim.  And I must see the
Fassbinder series again; I was too young for it the first time.
)~"},
         }},
        {"Ending of Great Expectations (spoilers)",
         5,
         1210,
         {
             {siobhan, -1, 0, 0, R"~(
Spoilers for Great Expectations below.

.
.
.

I have just learned that Dickens wrote a different ending, in which Pip
and Estella meet once in London and part, and that Bulwer-Lytton talked
him into the one we have.  Which do you prefer?
)~"},
             {bill, 0, 260, 0, R"~(
The original, no question. The published ending keeps trying to give Pip a reward he has spent the whole book learning he does not deserve, and the last line is so hedged that Dickens himself seems not to believe it. The first ending is sadder, and it is the only one that fits the book: Estella has been through her own ruin, they meet as equals for a moment, and then life goes on.
)~"},
             {eleanor, 1, 500, 0, R"~(
I agree about the first ending, but give the second its due: "I saw no
shadow of another parting from her" is hedged on purpose.  Dickens
changed the ending and left the door open to the old one in the same
sentence.  That is not a lack of conviction, that is craft.
)~"},
             {bill, 2, 300, 0, R"~(
Fair point. I'll reread the last chapter with that in mind.
)~"},
         }},
        {"Snow Country in translation",
         7,
         80,
         {
             {hiroshi, -1, 0, 0, R"~(
Kawabata's 雪国 (Yukiguni, Snow Country) is often called untranslatable,
but Seidensticker's English version is the one most of us in Japan give
to foreign friends.  The famous first sentence,

  国境の長いトンネルを抜けると雪国であった。

has no subject at all in Japanese; in English the train has to come out
of the tunnel.  Has anyone compared other translations?
)~"},
             {zoe, 0, 600, 0, R"~(
I only know Seidensticker's, and I remember that first line: "The train
came out of the long tunnel into the snow country."  It is strange to
learn that there is no train in the original sentence.
)~"},
             {hiroshi, 1, 300, 0, R"~(
It is implied, of course; everybody in Japan hears the train.  But no
one does anything in the sentence.  You are simply there.
)~"},
         }},
    };
}

// Builds the touring list threads. The maintenance notice is a one-message thread by listOwner
// with noSignature. listOwner's row in samplePeople has the same address that the touring row of
// sampleAreaTexts gives as its second address, so the list owner appears both as an author and as
// area data. In the first thread, jose's reply points at position 3, luke's thanks, rather than at
// the opening question. The nesting thus goes one level deeper than the replies before it.
std::vector<SampleThread> touringThreads() {
    // Thread first numbers here are 0, 1, 3, 5, 6, 8, 9 and rise in list order. Several threads
    // branch. In the Danube thread, karen's late note uses 0 after a chain of three replies. In
    // the tent thread, anna and jose both answer the opening post, while karen's follow-up points
    // at jose's, position 2. dana's welcome post in the last thread has flag 0: sentByUser is set
    // only in personalThreads, even for the person whose address the Email area uses.
    return {
        {"Front or rear panniers for a first tour?",
         0,
         780,
         {
             {luke, -1, 0, 0, R"~(
I'm planning my first loaded tour this summer, two weeks along the
coast, camping.  The bike has a rear rack.  Is it worth adding a front
low-rider rack and splitting the load, or can I get away with two big
rear panniers and a bag on top?
)~"},
             {karen, 0, 150, 0, R"~(
Split the load.  With everything on the back the front wheel gets light
on climbs and the bike shimmies on fast descents; a low-rider puts the
weight near the front hub where you hardly feel it.  My rule: heavy
things (food, tools, water) low and in front, light bulky things
(sleeping bag, clothes) behind.
)~"},
             {bill, 0, 400, 0, R"~(
I've done three tours with rear panniers only and no trouble, but I
pack light: under 30 lb all in.  If you're carrying a tent and a stove
and cooking gear, Karen is right.
)~"},
             {luke, 1, 600, 0, R"~(
Thanks, both.  I found a used low-rider for $25 and will try it on a
weekend trip first.
)~"},
             {jose, 3, 900, 0, R"~(
Good plan.  Check the rack bolts after the first day: mine came loose
on my first trip, and I only noticed when the pannier hit the spokes.
)~"},
         }},
        {"Danube path, Passau to Vienna",
         1,
         420,
         {
             {anna, -1, 0, 0, R"~(
We are thinking of riding the Danube path from Passau to Vienna in
September.  Has anyone done it?  How many days, and is it really flat?
)~"},
             {jose, 0, 300, 0, R"~(
From Passau to Vienna is about 320 km and almost completely flat; the
path follows the river and is paved or good gravel nearly all the way.
We took six days and it was relaxed, with time for Melk and the Wachau
vineyards.

From what I remember the only real choice is which bank to ride: the
path runs on both sides for long stretches, and small ferries cross
every ten or twenty kilometres.
)~"},
             {anna, 1, 500, 0, R"~(
Six days sounds right for us.  Did you book rooms ahead?
)~"},
             {jose, 2, 250, 0, R"~(
Only for Vienna.  Along the river there are "Zimmer frei" signs in
every village, and the tourist offices in Linz and Melk found us rooms
in minutes.  In September it should be even easier.
)~"},
             {karen, 0, 1500, 0, R"~(
One more vote for the Wachau.  Try the apricots if you are there before
they are gone, and take the little ferry at Spitz.
)~"},
         }},
        {"Tires for loaded touring, 700x32?",
         3,
         1000,
         {
             {bill, -1, 0, 0, R"~(
Time to replace the tires on my touring bike.  I run 700x32 with about
60 lb on the bike.  What's lasting for people these days?  The last set
wore through in 2000 miles on the rear.
)~"},
             {karen, 0, 200, 0, R"~(
2000 miles on a loaded rear is not bad.  Swap front and rear at half
life and you get more out of a pair.  I like a 35 if the frame takes
it: more air, fewer pinch flats.
)~"},
             {luke, 0, 300, 0, R"~(
I've had good luck with Continental Top Touring, about 4000 miles on
the rear before the casing showed.
)~"},
             {bill, 2, 700, 0, R"~(
Continentals it is.  The shop here has them in 32 only, which fits my
fenders anyway.
)~"},
         }},
        {"Tent for two under 2 kg",
         5,
         300,
         {
             {karen, -1, 0, 0, R"~(
Our old tent weighs almost 4 kg and we are ready to spend money.  Any
tents for two that weigh under 2 kg and survive wind?
)~"},
             {anna, 0, 400, 0, R"~(
We have a small tunnel tent from a German maker, 1.9 kg.  It is fine in
wind if you pitch the back end into it.  Condensation is the price:
wipe it down every morning.
)~"},
             {jose, 0, 600, 0, R"~(
Under 2 kg and storm proof is hard to get at the same time.  I would
rather carry 2.3 kg and sleep at night.
)~"},
             {karen, 2, 800, 0, R"~(
That sounds like the voice of experience.  We'll look at both.
)~"},
         }},
        {"Rain gear that breathes",
         6,
         1320,
         {
             {luke, -1, 0, 0, R"~(
What do you all wear when it rains all day?  My jacket keeps the rain
out and the sweat in, so I'm wet either way.
)~"},
             {bill, 0, 200, 0, R"~(
Nothing breathes enough when you climb.  I wear a cheap cape in warm
rain and a jacket with pit zips when it's cold.  Wool underneath, so
that wet doesn't mean cold.
)~"},
             {jose, 1, 400, 0, R"~(
Wool, yes.  And fenders with long mudflaps: half of the water comes
from below.
)~"},
         }},
        {"List maintenance Saturday",
         8,
         1260,
         {
             {listOwner, -1, 0, noSignature, R"~(
The list host will be down for a disk upgrade this Saturday from about
8 am to noon Eastern time.  Mail sent to the list in that time will be
held and delivered afterwards; nothing should be lost.

To leave the list, send "unsubscribe touring" in the body of a message
to majordomo@lists.example.org, not to the list.
)~"},
         }},
        {"Hello from Ohio",
         9,
         1400,
         {
             {dana, -1, 0, 0, R"~(
Hello all.  I joined the list last week after a friend forwarded me the
Danube thread.  I ride a steel touring frame that is older than some of
you, mostly weekend trips around here, and I hope to do the Katy Trail
in Missouri this fall.  Any advice on that one is welcome.
)~"},
             {karen, 0, 500, 0, R"~(
Welcome, Dana.  The Katy Trail is lovely in October, when the leaves
turn; it is crushed limestone, so a 32 or wider is nicer than a racing
tire.
)~"},
         }},
    };
}

// Builds the Email area, the only personal one. Every message by dana carries sentByUser, and
// dana's row in samplePeople has the same address that sampleAreaTexts gives this area. Those
// messages are therefore exactly the ones from the area's owner. Some entries add one more Who
// after the body: lukasz on the three chapter-3 messages between priya and dana, and zoe on
// eleanor's book-club notice. lukasz's own reply in that thread and siobhan's book-club reply have
// no such entry.
std::vector<SampleThread> personalThreads() {
    // Thread first numbers here are not in list order, and several threads share one. Two threads
    // use 2, two use 4, and three use 3, one of which, "Car", follows the book-club thread with 5.
    // Anything needing threads ordered by that number must sort them rather than rely on this
    // list. zoe's last lunch message has the further number 9000, far above every other here, and
    // combines noQuote | noSignature. The messages from pcparts, labAdmin, registrar and
    // pipelineSupport are single-message threads flagged noSignature. Their people rows have empty
    // text blocks too.
    return {
        {"Sunday dinner",
         0,
         890,
         {
             {ruth, -1, 0, 0, R"~(
Hi honey,

Dad and I were hoping you could come to dinner on Sunday.  Aunt Carol
will be here from Tucson.  Around 5?  Let me know.

Love,
Mom
)~"},
             {dana, 0, 120, sentByUser, R"~(
Hi Mom,

Sunday at 5 works.  Can I bring anything?

Love,
Dana
)~"},
             {ruth, 1, 180, 0, R"~(
Just yourself.  Maybe some rolls from that bakery you like, if it's no
trouble.  Dad says hello.
)~"},
         }},
        {"Draft of chapter 3",
         1,
         780,
         {
             {priya, -1, 0, 0, R"~(
Dana,

I've put the draft of chapter 3 in ~praman/report/ch3.tex on the lab
machines.  Could you read the section on the survey method before
Thursday?  Łukasz has already gone over the tables.

Thanks,
Priya
)~",
              lukasz},
             {dana, 0, 200, sentByUser, R"~(
Will do; I'll read it on the train tomorrow.  First impression: the
method section needs the sample sizes up front, before the weighting.
)~",
              lukasz},
             {priya, 1, 300, 0, R"~(
Good point, I'll move them.  Thursday at 2 in my office?
)~",
              lukasz},
             {lukasz, 2, 45, 0, R"~(
Thursday at 2 is fine for me too.  I've fixed the rounding in table
3.2, so the percentages now add up to 100.
)~"},
         }},
        {"Your order has shipped",
         2,
         1100,
         {
             {pcparts, -1, 0, noSignature, R"~(
Thank you for your order.

Order number: 4471-0392
Shipped:      2 items by UPS Ground

  1 x Sportster 28.8 external fax modem           $189.00
  1 x Modem cable, DB9 to DB25, 6 ft                 $7.95
                                                  --------
                                         Total    $196.95

Tracking number: 1Z 742 E19 03 1160 554 8

Questions?  Reply to this message or call 1-800-555-0143, 9 to 5
Eastern.
)~"},
         }},
        {"Lunch next week?",
         2,
         1310,
         {
             {zoe, -1, 0, 0, R"~(
Dana!

I'm in Columbus for a conference next week, Tuesday to Thursday.  Lunch
on Wednesday?  I'd love to hear how the new job is going.

— Zoë
)~"},
             {dana, 0, 150, sentByUser, R"~(
Yes!  Wednesday at noon?  There's a good Indian place across from the
convention center.
)~"},
             {zoe, 1, 90, noSignature, R"~(
Perfect.  I'll be the one with the conference badge and the lost
expression.

— Z.
)~"},
             {zoe, 2, 9000, noQuote | noSignature, R"~(
Home again, and still thinking about that lamb curry.  It was so good
to see you.  Next time you come to Leeds, and I'll show you the
Yorkshire version of lunch, which is mostly gravy.

— Z.
)~"},
         }},
        {"SAS license renewal",
         3,
         830,
         {
             {lukasz, -1, 0, 0, R"~(
Dana, the SAS license on the lab machines runs out on May 31.  Finance
needs the cost center before they will sign the renewal.  Is it still
4410 for the survey project, or did that change in April?
)~"},
             {dana, 0, 95, sentByUser, R"~(
It changed: use 4417 from April on.  4410 is closed.
)~"},
             {lukasz, 1, 40, 0, R"~(
Thanks, sent to Finance with 4417.  They promise the new key by the
28th.
)~"},
         }},
        {"Café list for Montréal",
         3,
         600,
         {
             {jose, -1, 0, 0, R"~(
Dana, here are the places I promised:

- Café Olimpico on Saint-Viateur for coffee
- St-Viateur Bagel across the street, open all night
- Schwartz's on Saint-Laurent for smoked meat; the line moves fast

Bonne route!
)~"},
             {dana, 0, 2000, sentByUser, R"~(
Thank you, José!  We went to Olimpico twice and brought home two dozen
bagels.
)~"},
             {jose, 1, 400, 0, R"~(
Glad you liked it.  Next time try the bagels hot from the oven at three
in the morning; it is a religious experience.
)~"},
         }},
        {"New passwords on the lab machines",
         4,
         720,
         {
             {labAdmin, -1, 0, noSignature, R"~(
Every account on the lab machines will be asked for a new password at
its next login.  Please choose one of at least 8 characters, mixing
letters with digits or punctuation.

Do not reply to this message; write to help@lab.survey.example.com with
questions.
)~"},
         }},
        {"Registration confirmed",
         4,
         1000,
         {
             {registrar, -1, 0, noSignature, R"~(
This confirms your registration for the Midwest Survey Research
Conference, June 6-8, 1996.

  Name:         Dana Whitfield
  Organization: Survey Methods Group
  Sessions:     Thursday workshop, Friday and Saturday sessions
  Fee:          $145.00 (received May 9)

Your badge and program will be waiting at the registration desk.
)~"},
         }},
        {"Book club: June pick",
         5,
         1380,
         {
             {eleanor, -1, 0, 0, R"~(
Hello book people,

June's pick, by popular demand of exactly one person (Zoë), is
Independent People by Halldór Laxness.  It is long, so we meet on the
29th instead of the 15th.  My house, 7 pm, bring something to share.
)~",
              zoe},
             {siobhan, 0, 300, 0, R"~(
Count me in.  I'll bring the brown bread.
)~"},
             {eleanor, 1, 240, noQuote, R"~(
Lovely.  So far that is Siobhan, Zoë, Dana (I hope) and me.
)~"},
         }},
        {"Car",
         3,
         1260,
         {
             {ruth, -1, 0, 0, R"~(
Dad took the Buick in and it's the water pump.  They say Tuesday.  If
you are driving up Sunday could you pick up Aunt Carol at the airport?
Her flight gets in at 2:40.
)~"},
             {dana, 0, 60, sentByUser, R"~(
Sure, I'll get her.  What airline?
)~"},
             {ruth, 1, 200, 0, R"~(
America West, from Phoenix.  Thank you honey.
)~"},
         }},
        {"28.8 access numbers",
         7,
         500,
         {
             {pipelineSupport, -1, 0, noSignature, R"~(
Good news: every Pipeline access number now answers at 28,800 bps.  No
change is needed to your settings; a faster modem will simply connect
faster.

If you use a script that sets the modem speed, set your port speed to
57600 to get the most out of a 28.8 modem with compression.
)~"},
         }},
    };
}

// Builds the astro-club list threads. Their first numbers are 1, 2, 6, 16, 9, 11, 12, 18, so 16
// comes before 9, none is 0, and the list is not sorted by that value either. The area's two
// addresses in sampleAreaTexts match no row of samplePeople, unlike the touring area, whose owner
// address is also listOwner's. dana posts here with flag 0, so the astro area, like the touring
// one, has messages by that person without sentByUser.
std::vector<SampleThread> astroThreads() {
    // In the Hyakutake thread, irene and sam both answer walt's opening post with 0. Each later
    // reply then points at the message just before it, giving a chain 2, 3, 4 under the second
    // branch. The meeting notes and the dues reminder are one-message threads with flag 0, not
    // noSignature. The sale thread's subject contains a non-ASCII letter, as does one subject in
    // the Email area, so subjects as well as bodies can carry such text.
    return {
        {"Hyakutake this week",
         1,
         60,
         {
             {walt, -1, 0, 0, R"~(
If you have not seen Comet Hyakutake yet, this is the week.  Closest
approach is Monday the 25th.  Last night from Miller Field the tail was
at least 25 degrees long and easy to see without binoculars once the
moon was down.  It is near the handle of the Big Dipper and moving fast:
you can see it move against the stars in an hour.
)~"},
             {irene, 0, 300, 0, R"~(
Saw it from my back yard in town, streetlights and all.  Binoculars
show a green coma, which I'm told is carbon gas glowing in sunlight.
)~"},
             {sam, 0, 500, 0, R"~(
Is there a club observing night planned?  My kids want to see it, and
we have no dark sky where we live.
)~"},
             {walt, 2, 200, 0, R"~(
Yes, Saturday at Miller Field from 8:30, weather permitting.  Bring
warm clothes; it was 28 degrees out there last night.
)~"},
             {dana, 3, 350, 0, R"~(
I'll bring the 10x50s and a thermos.  Can I give anyone from the east
side a ride?
)~"},
             {sam, 4, 120, 0, R"~(
We'd love a ride, two kids and me.  I'll write you directly.
)~"},
         }},
        {"Collimating a Dobsonian",
         2,
         180,
         {
             {sam, -1, 0, 0, R"~(
I just bought a used 8-inch Dobsonian.  Stars look like little comets
even at low power.  Is this the collimation everyone talks about?
)~"},
             {irene, 0, 400, 0, R"~(
Probably.  Make a collimation cap from a 35 mm film canister: cut off
the bottom and drill a small hole in the middle of the lid.  Look
through it and adjust the secondary mirror first, then the primary,
until the reflections sit in the center.  It takes ten minutes once you
have done it twice.
)~"},
             {walt, 0, 600, 0, R"~(
And let the scope cool outside for half an hour before you judge the
stars.  A warm mirror makes everything look bad.
)~"},
             {sam, 1, 1500, 0, R"~(
The film canister trick worked.  Saturn last night was a different
planet.
)~"},
         }},
        {"Star party report, March 23",
         6,
         900,
         {
             {walt, -1, 0, 0, R"~(
About forty people came out to Miller Field on Saturday, the most we
have ever had.  The sky cleared at nine and stayed clear until after
two.  Hyakutake's tail ran from near Polaris halfway to the horizon.

Thanks to everyone who brought a telescope and let strangers look
through it, and to Irene for the coffee.  We also showed:

  M42 and the Trapezium
  Saturn, low in the west early on
  M13 after midnight

Next regular meeting is April 2 at the library.
)~"},
             {irene, 0, 600, 0, R"~(
Thanks for organizing, Walt.  Three people asked me how to join; I
gave them the list address and the meeting date.
)~"},
         }},
        {"Meeting notes, April 2",
         16,
         180,
         {
             {irene, -1, 0, 0, R"~(
Notes from the April 2 meeting, 23 members present.

1. Treasurer's report: $412.60 in the account after the star party.
2. The loaner 6-inch Dobsonian is back and has a new finder.
3. Walt will talk to the county about the lights at Miller Field.
4. Next star party: April 20, Miller Field, 8:30 pm.

Corrections to me, please.
)~"},
         }},
        {"For sale: 25mm Plössl",
         9,
         1200,
         {
             {sam, -1, 0, 0, R"~(
Now that I have found the film canister trick I am buying more
eyepieces, which means I have a spare 25 mm Plössl (1.25") to sell.
Clean, with both caps.  $25 or a trade for a 2x Barlow.
)~"},
             {dana, 0, 400, 0, R"~(
I'd take it for $25 if it is still free; I can pick it up at the
meeting.
)~"},
         }},
        {"Lunar eclipse April 3",
         11,
         1380,
         {
             {walt, -1, 0, 0, R"~(
Reminder: a total eclipse of the moon on the evening of April 3.  Here
the moon rises already in eclipse, so find a place with a low eastern
horizon.  The end of totality and the partial phase after it should be
well placed by early evening.
)~"},
             {irene, 0, 500, 0, R"~(
The water tower hill on Route 9 has the best eastern horizon I know.
I'll be up there from 6:30.
)~"},
             {sam, 1, 300, 0, R"~(
We'll come too.  The kids have been promised a red moon.
)~"},
         }},
        {"Dues reminder",
         12,
         60,
         {
             {irene, -1, 0, 0, R"~(
Dues for 1996 are $15 per household, $5 for students.  Pay at the April
meeting or mail a check to the club's post office box.  Members who
have paid get the newsletter and can borrow the loaner telescopes.
)~"},
         }},
        {"Lights at Miller Field",
         18,
         1320,
         {
             {walt, -1, 0, 0, R"~(
Good news from the county: the new lights at the Miller Field parking
lot will be fully shielded, pointing down.  They agreed once they saw
that shielded fixtures put more light on the lot for the same power.
)~"},
             {dana, 0, 200, 0, R"~(
That is great news.  Thank you for going to all those meetings, Walt.
)~"},
         }},
    };
}

// Builds the alt.folklore.computers threads. harold, beverly and norm appear only in this area.
// ray, greg, tom and marta are the same rows that author the Linux threads, so a change to one of
// those rows shows in both areas at once. Thread first numbers are 0, 2, 4, 7, 9 and rise in list
// order. Each opening post has flags 0, so every thread here starts with a message that keeps its
// author's text block where one exists.
std::vector<SampleThread> folkloreThreads() {
    // In "Why 80 columns?", harold, beverly and harold form a chain with positions 0, 1, 2, while
    // ray's late post returns to 0. "First computer you programmed?" is flat: its five replies all
    // use 0, so the thread has breadth but no depth. Together these threads give a shape with long
    // chains, one with many siblings, and two short ones with a single reply under another. No
    // message in this area sets any flag.
    return {
        {"Why 80 columns?",
         0,
         1000,
         {
             {norm, -1, 0, 0, R"~(
Why are terminals 80 columns wide?  I assume punched cards, but then
why were cards 80 columns?
)~"},
             {harold, 0, 200, 0, R"~(
IBM's card of 1928 had 80 columns because that is how many narrow
rectangular holes fit on a card of the old size, and the size goes back
to Hollerith's census cards of 1890, which were said to be the size of
the paper money of the day so that existing boxes and drawers would fit
them.  So: 80 columns because of a dollar bill.  Probably.
)~"},
             {beverly, 1, 300, 0, R"~(
The currency story gets repeated a lot, and I have never seen a source
for it.  The card size is well documented; the money part I would file
under folklore, which I suppose is the point of this group.
)~"},
             {harold, 2, 420, 0, R"~(
Fair.  I'll downgrade it to "widely believed".  The 80 columns part is
solid at least: IBM went from 45 round holes to 80 rectangular ones in
1928 to get more on the same card.
)~"},
             {ray, 0, 900, 0, R"~(
And 24 lines?  The VT52 had 24, the 3270 had 24 plus a status line, and
after that nobody wanted to be the odd one out.
)~"},
         }},
        {"Core memory stories",
         2,
         300,
         {
             {harold, -1, 0, 0, R"~(
One of the operators on our 7090 swore he could tell from the sound of
the core memory whether the payroll run was still going.  Core makes
no sound, of course.  He was never wrong, either.
)~"},
             {beverly, 0, 250, 0, R"~(
I have a core plane from a CDC machine framed on my wall, 64 by 64
bits, every core threaded by hand.  Visitors think it is a piece of
embroidery.
)~"},
             {greg, 0, 500, 0, R"~(
Core kept its contents with the power off.  We once restarted a machine
after a power failure and it carried on from the instruction it had
stopped at.
)~"},
             {harold, 2, 200, 0, R"~(
Same here.  The operators called it the only memory in the building
that never forgot anything, usually while looking at the programmers.
)~"},
         }},
        {"First computer you programmed?",
         4,
         1320,
         {
             {ray, -1, 0, 0, R"~(
Mine was a TRS-80 Model I with 4K and Level I BASIC, in 1978.  I saved
programs on a cassette recorder, and about half of them came back.
What was yours?
)~"},
             {beverly, 0, 90, 0, R"~(
An IBM 1620 at school in 1964.  It did arithmetic with lookup tables in
memory, and someone always said its nickname meant "Can't Add, Doesn't
Even Try".
)~"},
             {norm, 0, 140, 0, R"~(
A Commodore PET at the public library.  You signed up for half an hour
and the line was always longer than that.
)~"},
             {tom, 0, 300, 0, R"~(
An HP-25 calculator, if that counts: 49 program steps, and I filled
every one of them with a lunar landing game.
)~"},
             {harold, 0, 700, 0, R"~(
An IBM 650, in 1958: a drum memory of 2000 words, and you placed your
instructions around the drum so the next one came under the heads just
when it was needed.  Nobody has had to think about that since.
)~"},
             {marta, 0, 1400, 0, R"~(
An ES-1022 at the university computing centre in Tallinn: a Soviet
machine that ran IBM 360 programs.  Punched cards, one run a day, and
the operators were the most important people in the building.
)~"},
         }},
        {"Music on the line printer",
         7,
         900,
         {
             {norm, -1, 0, 0, R"~(
Did people really play music on line printers, or is that one of those
stories?
)~"},
             {harold, 0, 400, 0, R"~(
Really.  Each print line made a sound whose pitch depended on which
characters were on the line, and someone worked out lines for each
note.  I heard a 1403 play a march at a Christmas party.  It was loud
and it was not good, but everyone recognized the tune.
)~"},
             {beverly, 1, 600, 0, R"~(
We had one that did Christmas carols.  It used up a box of paper per
carol, which the manager did not find festive.
)~"},
         }},
        {"Why is it called a bug?",
         9,
         400,
         {
             {norm, -1, 0, 0, R"~(
Is it true that "bug" comes from a moth in a computer?
)~"},
             {beverly, 0, 300, 0, R"~(
The moth is real: in 1947 the Mark II team at Harvard found one in a
relay and taped it into the log book with the note "First actual case
of bug being found."  The joke in that note is that the word was
already in use.  Engineers called faults bugs long before, in Edison's
day.
)~"},
             {harold, 1, 500, 0, R"~(
Which makes it the best kind of folklore: the story is true, and it
still doesn't explain what it is supposed to explain.
)~"},
         }},
    };
}

} // namespace

// Builds the area table on the first call, calling each thread builder once, and returns the same
// vector afterwards. Each row holds the area's name, a two-letter string, an AreaType, an address,
// and a second address that only the two list areas fill, with their owners. Then come a year,
// month and day, and the threads. In the three news rows the address repeats the name. The Email
// row's address is the one in dana's people row, which ties sentByUser to this area.
const std::vector<SampleAreaText>& sampleAreaTexts() {
    static const std::vector<SampleAreaText> areas = {
        {"comp.os.linux.misc", "un", AreaType::news, "comp.os.linux.misc", "", 1996, 6, 17,
         linuxThreads()},
        {"rec.arts.books", "un", AreaType::news, "rec.arts.books", "", 1996, 3, 4, booksThreads()},
        {"touring", "mn", AreaType::list, "touring@lists.example.org",
         "owner-touring@lists.example.org", 1996, 4, 8, touringThreads()},
        {"Email", "Mn", AreaType::personal, "dana@pipeline.example.net", "", 1996, 5, 6,
         personalThreads()},
        {"astro-club", "bn", AreaType::list, "mva@astro.example.org", "owner-mva@astro.example.org",
         1996, 3, 18, astroThreads()},
        {"alt.folklore.computers", "Bn", AreaType::news, "alt.folklore.computers", "", 1996, 2, 12,
         folkloreThreads()},
    };
    // The vector keeps the order the rows are written in, with the Linux group first and the
    // folklore group last. Each of the three AreaType values appears at least once. The start
    // dates are not in row order. Every row depends on samplePeople through the enumerators its
    // threads use, so reordering or removing a person there changes messages in every area that
    // names them. The two-letter strings repeat in one case, so they cannot be treated as unique
    // keys.
    return areas;
}

} // namespace soupgen
