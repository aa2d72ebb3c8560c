// Damaged files: UTF-8 and double-byte text with one fault (a character
// cut short, a stray byte, a bad trail byte) at the start, in the middle or
// at the end, from about 30 bytes to 100 KB, open as their own text with
// one U+FFFD at the fault.
#include "encoding/decode_document.h"

#include "encoding/cut_character.h"
#include "encoding/damage.h"
#include "encoding/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace quillmere::encoding {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// One encoding's sample text, each piece held twice: as the bytes of the file and as the UTF-8 it
// must open as. The two halves of a pair have to stay in step, since whole files and their
// expected texts are built by joining them side by side. For the UTF-8 rows both halves are equal.
struct Fixture {
  // Used in failure messages. The decoder's answer is compared with label, which can differ: the
  // gb18030 row expects "GBK fallback".
  const char* name;
  const char* label;  // what a damaged file of this encoding opens as
  std::string sentence_bytes;
  std::string sentence_text;
  std::string short_bytes;  // a line of about 25 bytes
  std::string short_text;
  // Needs at least two bytes: fault_of drops the last one and must have something left to form the
  // fault.
  std::string character_bytes;  // one character of two or three bytes
  std::string character_text;
};

// Some literals are split because a hex escape takes in the hex digits that follow it: the byte 94
// and the digit 9 in one literal would make a single oversized escape. The gb18030 sentence
// differs from the GBK one by a four-byte character, 94 39 FC 36, which is U+1F600. The short line
// and the lone character of those two rows are the same, so at the smallest size both test the
// same bytes.
const Fixture kFixtures[] = {
    {"UTF-8 Latin", "UTF-8",
     "R\xC3\xA9sum\xC3\xA9 de la r\xC3\xA9union : le projet avance \xC3\xA0 grands pas.\x0A",
     "R\xC3\xA9sum\xC3\xA9 de la r\xC3\xA9union : le projet avance \xC3\xA0 grands pas.\x0A",
     "R\xC3\xA9sum\xC3\xA9 de la r\xC3\xA9union :\x0A",
     "R\xC3\xA9sum\xC3\xA9 de la r\xC3\xA9union :\x0A",
     "\xC3\xA9", "\xC3\xA9"},
    {"UTF-8 Cyrillic", "UTF-8",
     "\xD0\x9F\xD1\x80\xD0\xBE\xD1\x82\xD0\xBE\xD0\xBA\xD0\xBE\xD0\xBB \xD0\xB2\xD1\x81\xD1\x82\xD1\x80\xD0\xB5\xD1\x87\xD0\xB8: \xD0\xB7\xD0\xB0\xD0\xB2\xD1\x82\xD1\x80\xD0\xB0 \xD0\xBE\xD0\xB1\xD1\x81\xD1\x83\xD0\xB4\xD0\xB8\xD0\xBC \xD0\xBD\xD0\xBE\xD0\xB2\xD1\x8B\xD0\xB9 \xD0\xBF\xD0\xBB\xD0\xB0\xD0\xBD \xD1\x80\xD0\xB0\xD0\xB1\xD0\xBE\xD1\x82\xD1\x8B.\x0A",
     "\xD0\x9F\xD1\x80\xD0\xBE\xD1\x82\xD0\xBE\xD0\xBA\xD0\xBE\xD0\xBB \xD0\xB2\xD1\x81\xD1\x82\xD1\x80\xD0\xB5\xD1\x87\xD0\xB8: \xD0\xB7\xD0\xB0\xD0\xB2\xD1\x82\xD1\x80\xD0\xB0 \xD0\xBE\xD0\xB1\xD1\x81\xD1\x83\xD0\xB4\xD0\xB8\xD0\xBC \xD0\xBD\xD0\xBE\xD0\xB2\xD1\x8B\xD0\xB9 \xD0\xBF\xD0\xBB\xD0\xB0\xD0\xBD \xD1\x80\xD0\xB0\xD0\xB1\xD0\xBE\xD1\x82\xD1\x8B.\x0A",
     "\xD0\x9F\xD1\x80\xD0\xBE\xD1\x82\xD0\xBE\xD0\xBA\xD0\xBE\xD0\xBB \xD0\xB2\xD1\x81\xD1\x82\xD1\x80\x0A",
     "\xD0\x9F\xD1\x80\xD0\xBE\xD1\x82\xD0\xBE\xD0\xBA\xD0\xBE\xD0\xBB \xD0\xB2\xD1\x81\xD1\x82\xD1\x80\x0A",
     "\xD0\xB6", "\xD0\xB6"},
    {"UTF-8 CJK", "UTF-8",
     "\xE4\xBC\x9A\xE8\xAE\xAE\xE8\xAE\xB0\xE5\xBD\x95\xEF\xBC\x9A\xE6\x98\x8E\xE5\xA4\xA9\xE4\xB8\x8A\xE5\x8D\x88\xE5\x8D\x81\xE7\x82\xB9\xE8\xAE\xA8\xE8\xAE\xBA\xE6\x96\xB0\xE7\x9A\x84\xE9\xA1\xB9\xE7\x9B\xAE\xE8\xAE\xA1\xE5\x88\x92\xE3\x80\x82\x0A",
     "\xE4\xBC\x9A\xE8\xAE\xAE\xE8\xAE\xB0\xE5\xBD\x95\xEF\xBC\x9A\xE6\x98\x8E\xE5\xA4\xA9\xE4\xB8\x8A\xE5\x8D\x88\xE5\x8D\x81\xE7\x82\xB9\xE8\xAE\xA8\xE8\xAE\xBA\xE6\x96\xB0\xE7\x9A\x84\xE9\xA1\xB9\xE7\x9B\xAE\xE8\xAE\xA1\xE5\x88\x92\xE3\x80\x82\x0A",
     "\xE4\xBC\x9A\xE8\xAE\xAE\xE8\xAE\xB0\xE5\xBD\x95\xEF\xBC\x9A\xE6\x98\x8E\xE5\xA4\xA9\xE4\xB8\x8A\x0A",
     "\xE4\xBC\x9A\xE8\xAE\xAE\xE8\xAE\xB0\xE5\xBD\x95\xEF\xBC\x9A\xE6\x98\x8E\xE5\xA4\xA9\xE4\xB8\x8A\x0A",
     "\xE8\xAE\xA1", "\xE8\xAE\xA1"},
    {"GBK", "GBK fallback",
     "\xBB\xE1\xD2\xE9\xBC\xC7\xC2\xBC\xA3\xBA\xC3\xF7\xCC\xEC\xC9\xCF\xCE\xE7\xCA\xAE\xB5\xE3\xCC\xD6\xC2\xDB\xD0\xC2\xB5\xC4\xCF\xEE\xC4\xBF\xBC\xC6\xBB\xAE\xA1\xA3\x0A",
     "\xE4\xBC\x9A\xE8\xAE\xAE\xE8\xAE\xB0\xE5\xBD\x95\xEF\xBC\x9A\xE6\x98\x8E\xE5\xA4\xA9\xE4\xB8\x8A\xE5\x8D\x88\xE5\x8D\x81\xE7\x82\xB9\xE8\xAE\xA8\xE8\xAE\xBA\xE6\x96\xB0\xE7\x9A\x84\xE9\xA1\xB9\xE7\x9B\xAE\xE8\xAE\xA1\xE5\x88\x92\xE3\x80\x82\x0A",
     "\xBB\xE1\xD2\xE9\xBC\xC7\xC2\xBC\xA3\xBA\xC3\xF7\xCC\xEC\xC9\xCF\xCE\xE7\xCA\xAE\xB5\xE3\xCC\xD6\x0A",
     "\xE4\xBC\x9A\xE8\xAE\xAE\xE8\xAE\xB0\xE5\xBD\x95\xEF\xBC\x9A\xE6\x98\x8E\xE5\xA4\xA9\xE4\xB8\x8A\xE5\x8D\x88\xE5\x8D\x81\xE7\x82\xB9\xE8\xAE\xA8\x0A",
     "\xBC\xC6", "\xE8\xAE\xA1"},
    {"gb18030", "GBK fallback",
     "\xBB\xE1\xD2\xE9\xBC\xC7\xC2\xBC\xA3\xBA\xC3\xF7\xCC\xEC\xC9\xCF\xCE\xE7\xCA\xAE\xB5\xE3\xCC\xD6\xC2\xDB\xD0\xC2\xB5\xC4\xCF\xEE\xC4\xBF\xBC\xC6\xBB\xAE\x94" "9\xFC" "6\xA1\xA3\x0A",
     "\xE4\xBC\x9A\xE8\xAE\xAE\xE8\xAE\xB0\xE5\xBD\x95\xEF\xBC\x9A\xE6\x98\x8E\xE5\xA4\xA9\xE4\xB8\x8A\xE5\x8D\x88\xE5\x8D\x81\xE7\x82\xB9\xE8\xAE\xA8\xE8\xAE\xBA\xE6\x96\xB0\xE7\x9A\x84\xE9\xA1\xB9\xE7\x9B\xAE\xE8\xAE\xA1\xE5\x88\x92\xF0\x9F\x98\x80\xE3\x80\x82\x0A",
     "\xBB\xE1\xD2\xE9\xBC\xC7\xC2\xBC\xA3\xBA\xC3\xF7\xCC\xEC\xC9\xCF\xCE\xE7\xCA\xAE\xB5\xE3\xCC\xD6\x0A",
     "\xE4\xBC\x9A\xE8\xAE\xAE\xE8\xAE\xB0\xE5\xBD\x95\xEF\xBC\x9A\xE6\x98\x8E\xE5\xA4\xA9\xE4\xB8\x8A\xE5\x8D\x88\xE5\x8D\x81\xE7\x82\xB9\xE8\xAE\xA8\x0A",
     "\xBC\xC6", "\xE8\xAE\xA1"},
    {"Big5", "Big5",
     "\xB7|\xC4\xB3\xB0O\xBF\xFD\xA1G\xA9\xFA\xA4\xD1\xA4W\xA4\xC8\xA4Q\xC2I\xB0Q\xBD\xD7\xB7s\xAA\xBA\xB1M\xAE\xD7\xADp\xB5" "e\xA1" "C\x0A",
     "\xE6\x9C\x83\xE8\xAD\xB0\xE8\xA8\x98\xE9\x8C\x84\xEF\xBC\x9A\xE6\x98\x8E\xE5\xA4\xA9\xE4\xB8\x8A\xE5\x8D\x88\xE5\x8D\x81\xE9\xBB\x9E\xE8\xA8\x8E\xE8\xAB\x96\xE6\x96\xB0\xE7\x9A\x84\xE5\xB0\x88\xE6\xA1\x88\xE8\xA8\x88\xE7\x95\xAB\xE3\x80\x82\x0A",
     "\xB7|\xC4\xB3\xB0O\xBF\xFD\xA1G\xA9\xFA\xA4\xD1\xA4W\xA4\xC8\xA4Q\xC2I\xB0Q\x0A",
     "\xE6\x9C\x83\xE8\xAD\xB0\xE8\xA8\x98\xE9\x8C\x84\xEF\xBC\x9A\xE6\x98\x8E\xE5\xA4\xA9\xE4\xB8\x8A\xE5\x8D\x88\xE5\x8D\x81\xE9\xBB\x9E\xE8\xA8\x8E\x0A",
     "\xADp", "\xE8\xA8\x88"},
    {"Shift_JIS", "Shift_JIS",
     "\x89\xEF\x8B" "c\x82\xCC\x8BL\x98^\x81" "F\x96\xBE\x93\xFA\x82\xCC\x8C\xDF\x91O\x8F\\\x8E\x9E\x82\xC9\x90V\x82\xB5\x82\xA2\x8Cv\x89\xE6\x82\xF0\x98" "b\x82\xB5\x8D\x87\x82\xA2\x82\xDC\x82\xB7\x81" "B\x0A",
     "\xE4\xBC\x9A\xE8\xAD\xB0\xE3\x81\xAE\xE8\xA8\x98\xE9\x8C\xB2\xEF\xBC\x9A\xE6\x98\x8E\xE6\x97\xA5\xE3\x81\xAE\xE5\x8D\x88\xE5\x89\x8D\xE5\x8D\x81\xE6\x99\x82\xE3\x81\xAB\xE6\x96\xB0\xE3\x81\x97\xE3\x81\x84\xE8\xA8\x88\xE7\x94\xBB\xE3\x82\x92\xE8\xA9\xB1\xE3\x81\x97\xE5\x90\x88\xE3\x81\x84\xE3\x81\xBE\xE3\x81\x99\xE3\x80\x82\x0A",
     "\x89\xEF\x8B" "c\x82\xCC\x8BL\x98^\x81" "F\x96\xBE\x93\xFA\x82\xCC\x8C\xDF\x91O\x8F\\\x0A",
     "\xE4\xBC\x9A\xE8\xAD\xB0\xE3\x81\xAE\xE8\xA8\x98\xE9\x8C\xB2\xEF\xBC\x9A\xE6\x98\x8E\xE6\x97\xA5\xE3\x81\xAE\xE5\x8D\x88\xE5\x89\x8D\xE5\x8D\x81\x0A",
     "\x8Cv", "\xE8\xA8\x88"},
    {"EUC-JP", "EUC-JP",
     "\xB2\xF1\xB5\xC4\xA4\xCE\xB5\xAD\xCF\xBF\xA1\xA7\xCC\xC0\xC6\xFC\xA4\xCE\xB8\xE1\xC1\xB0\xBD\xBD\xBB\xFE\xA4\xCB\xBF\xB7\xA4\xB7\xA4\xA4\xB7\xD7\xB2\xE8\xA4\xF2\xCF\xC3\xA4\xB7\xB9\xE7\xA4\xA4\xA4\xDE\xA4\xB9\xA1\xA3\x0A",
     "\xE4\xBC\x9A\xE8\xAD\xB0\xE3\x81\xAE\xE8\xA8\x98\xE9\x8C\xB2\xEF\xBC\x9A\xE6\x98\x8E\xE6\x97\xA5\xE3\x81\xAE\xE5\x8D\x88\xE5\x89\x8D\xE5\x8D\x81\xE6\x99\x82\xE3\x81\xAB\xE6\x96\xB0\xE3\x81\x97\xE3\x81\x84\xE8\xA8\x88\xE7\x94\xBB\xE3\x82\x92\xE8\xA9\xB1\xE3\x81\x97\xE5\x90\x88\xE3\x81\x84\xE3\x81\xBE\xE3\x81\x99\xE3\x80\x82\x0A",
     "\xB2\xF1\xB5\xC4\xA4\xCE\xB5\xAD\xCF\xBF\xA1\xA7\xCC\xC0\xC6\xFC\xA4\xCE\xB8\xE1\xC1\xB0\xBD\xBD\x0A",
     "\xE4\xBC\x9A\xE8\xAD\xB0\xE3\x81\xAE\xE8\xA8\x98\xE9\x8C\xB2\xEF\xBC\x9A\xE6\x98\x8E\xE6\x97\xA5\xE3\x81\xAE\xE5\x8D\x88\xE5\x89\x8D\xE5\x8D\x81\x0A",
     "\xB7\xD7", "\xE8\xA8\x88"},
    {"EUC-KR", "EUC-KR",
     "\xC8\xB8\xC0\xC7 \xB1\xE2\xB7\xCF: \xB3\xBB\xC0\xCF \xBF\xC0\xC0\xFC \xBF\xAD \xBD\xC3\xBF\xA1 \xBB\xF5 \xB0\xE8\xC8\xB9\xC0\xBB \xB3\xED\xC0\xC7\xC7\xD5\xB4\xCF\xB4\xD9.\x0A",
     "\xED\x9A\x8C\xEC\x9D\x98 \xEA\xB8\xB0\xEB\xA1\x9D: \xEB\x82\xB4\xEC\x9D\xBC \xEC\x98\xA4\xEC\xA0\x84 \xEC\x97\xB4 \xEC\x8B\x9C\xEC\x97\x90 \xEC\x83\x88 \xEA\xB3\x84\xED\x9A\x8D\xEC\x9D\x84 \xEB\x85\xBC\xEC\x9D\x98\xED\x95\xA9\xEB\x8B\x88\xEB\x8B\xA4.\x0A",
     "\xC8\xB8\xC0\xC7 \xB1\xE2\xB7\xCF: \xB3\xBB\xC0\xCF \xBF\xC0\xC0\xFC \xBF\xAD \x0A",
     "\xED\x9A\x8C\xEC\x9D\x98 \xEA\xB8\xB0\xEB\xA1\x9D: \xEB\x82\xB4\xEC\x9D\xBC \xEC\x98\xA4\xEC\xA0\x84 \xEC\x97\xB4 \x0A",
     "\xB0\xE8", "\xEA\xB3\x84"},
};

// Each fault is made from one character: its last byte missing, a second lead byte after the whole
// character, or a space in place of its last byte.
enum class Fault { kCut, kStray, kBadTrail };
enum class Place { kStart, kMiddle, kEnd };

const char* fault_name(Fault fault) {
  return fault == Fault::kCut ? "cut character" : fault == Fault::kStray ? "stray byte" : "bad trail byte";
}

const char* place_name(Place place) {
  return place == Place::kStart ? "start" : place == Place::kMiddle ? "middle" : "end";
}

// A piece of a file with the text expected for it. Clean stretches use it too, so joining the
// bytes and joining the texts in the same order gives a matching pair.
struct Damaged {
  std::string bytes;
  std::string text;
};

// One faulty character as bytes and as the text it should open as. A fault
// is followed by a line break, except a cut at the very end of the file:
// an interrupted copy.
Damaged fault_of(const Fixture& f, Fault fault, bool at_file_end) {
  const std::string& c = f.character_bytes;
  const std::string lead = c.substr(0, 1);
  // For E8 AE A1, the UTF-8 CJK sample, this is E8 AE: the two bytes kept belong to one broken
  // character and must give one U+FFFD, not two. For a two-byte character it equals lead.
  const std::string all_but_last = c.substr(0, c.size() - 1);
  // Empty at the end of the file for each kind of fault, so a bad trail byte there still leaves
  // its space as the last byte.
  std::string rest = at_file_end ? "" : "\n";
  switch (fault) {
    case Fault::kCut:
      // The line break after the cut must survive: é cut in UTF-8 gives C3 0A, which opens as
      // U+FFFD and a line break. A decoder that took 0A for the missing byte would lose the break.
      return {all_but_last + rest, std::string(kReplacement) + rest};
    case Fault::kStray:
      return {c + lead + rest, f.character_text + std::string(kReplacement) + rest};
    case Fault::kBadTrail:
      // The space stands where the last byte was and is kept in the text as itself: for é the
      // bytes C3 20 0A open as U+FFFD, a space and the break.
      return {all_but_last + " " + rest, std::string(kReplacement) + " " + rest};
  }
  return {};
}

// `lines` copies of the sentence (or the short line once when `lines` is
// 0), with the fault put at `place`.
Damaged damaged_file(const Fixture& f, int lines, Fault fault, Place place) {
  Damaged clean_before, clean_after;
  auto add = [&](Damaged& to, int count) {
    for (int i = 0; i < count; ++i) {
      to.bytes += f.sentence_bytes;
      to.text += f.sentence_text;
    }
  };
  if (lines == 0) {
    (place == Place::kStart ? clean_after : clean_before) = {f.short_bytes, f.short_text};
    // The line above has already put the short line before the fault, so here it stands on both
    // sides and the file is about twice as long as for the start or the end.
    if (place == Place::kMiddle) clean_after = {f.short_bytes, f.short_text};
  } else if (place == Place::kStart) {
    add(clean_after, lines);
  } else if (place == Place::kMiddle) {
    add(clean_before, lines / 2);
    add(clean_after, lines - lines / 2);
  } else {
    add(clean_before, lines);
  }
  Damaged middle = fault_of(f, fault, place == Place::kEnd);
  return {clean_before.bytes + middle.bytes + clean_after.bytes,
          clean_before.text + middle.text + clean_after.text};
}

TEST(DecodeDamaged, OpensAsItsOwnTextWithOneReplacementAtTheFault) {
  // 0: about 30 bytes; 20 lines: about 1 KB; 2000 lines: about 100 KB,
  // beyond what the detector judges at once.
  for (const Fixture& f : kFixtures) {
    // Nine encodings, three sizes, three faults and three places make 243 files. The Latin short
    // line is 26 bytes, so with é cut at its start, C3 0A, the file is 28 bytes long.
    for (int lines : {0, 20, 2000}) {
      for (Fault fault : {Fault::kCut, Fault::kStray, Fault::kBadTrail}) {
        for (Place place : {Place::kStart, Place::kMiddle, Place::kEnd}) {
          const Damaged file = damaged_file(f, lines, fault, place);
          const DecodedText decoded = decode_document(file.bytes);
          const std::string what = std::string(f.name) + ", " + fault_name(fault) + " at the " +
                                   place_name(place) + ", " + std::to_string(file.bytes.size()) +
                                   " bytes";
          EXPECT_EQ(decoded.text, file.text) << what << " read as " << decoded.encoding;
          EXPECT_EQ(decoded.encoding, f.label) << what;
          EXPECT_EQ(decoded.undecodable, 1u) << what;
        }
      }
    }
  }
}

TEST(DecodeDamaged, CountsOnlyTheReplacementsDecodingMade) {
  // undecodable is the number of U+FFFD the decoder put in. One that was already in the file as a
  // valid character does not count, so searching the decoded text for it would give the wrong
  // number.
  struct Case {
    const char* name;
    std::string bytes;
    std::string encoding;
    size_t undecodable;
  };
  // The second row ends in a lone D0 and counts 1, though its text holds two U+FFFD. The row with
  // the UTF-8 mark counts FF and C3, giving 2. In the last UTF-16 row 00 D8 is the surrogate D800,
  // followed by A instead of its partner; the length is given because the bytes include zeros.
  // Clean GBK is labelled "GBK", not the "GBK fallback" that the damaged samples above get.
  const Case cases[] = {
      {"clean UTF-8 holding U+FFFD itself", "a\xEF\xBF\xBD" "b", "UTF-8", 0},
      {"damaged UTF-8 holding U+FFFD itself",
       "\xEF\xBF\xBD \xD0\x9F\xD1\x80\xD0\xBE\xD1\x82\xD0\xBE\xD0\xBA\xD0\xBE\xD0\xBB\xD0", "UTF-8",
       1},
      {"UTF-8 mark, two malformed sequences", "\xEF\xBB\xBF" "a\xFF" "b\xC3", "UTF-8 BOM", 2},
      {"UTF-16 LE holding U+FFFD itself", "\xFF\xFE\xFD\xFF", "UTF-16 LE", 0},
      {"UTF-16 LE, a lone surrogate", std::string("\xFF\xFE\x00\xD8\x41\x00", 6), "UTF-16 LE", 1},
      {"clean GBK", "\xC4\xE3\xBA\xC3\xA3\xAC\xCA\xC0\xBD\xE7", "GBK", 0},
  };
  for (const Case& c : cases) {
    const DecodedText decoded = decode_document(c.bytes);
    EXPECT_EQ(decoded.encoding, c.encoding) << c.name;
    EXPECT_EQ(decoded.undecodable, c.undecodable) << c.name;
  }
}

TEST(DecodeDamaged, EachFurtherFaultAsksForMoreWellFormedCharacters) {
  const auto repeat = [](std::string_view piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
  };
  const std::string e = "\xC3\xA9";  // é
  const std::string fault = "\xFF";
  struct Case {
    int well_formed;
    int faults;
    bool damage;
  };
  // Apart from the row without faults, the rows come in pairs just under and at the limit. Two
  // faults need 4 well-formed characters, three need 9 and sixteen need 256, the square of the
  // number of faults. At forty the limit is 640, sixteen for each fault, where the square would
  // ask for 1600.
  const Case cases[] = {
      {0, 1, false}, {1, 1, true},  {3, 2, false},  {4, 2, true},    {8, 3, false},
      {9, 3, true},  {0, 0, false}, {255, 16, false}, {256, 16, true}, {639, 40, false},
      {640, 40, true},
  };
  for (const Case& c : cases) {
    // The x after each fault keeps two of them from touching. Being ASCII, it does not count as a
    // well-formed character here: the row of 0 and 1 holds two x and is still not damage.
    const std::string bytes = repeat(e, c.well_formed) + "x" + repeat(fault + "x", c.faults);
    const std::string what = std::to_string(c.well_formed) + " well-formed, " +
                             std::to_string(c.faults) + " faults";
    EXPECT_EQ(reads_as_damaged_utf8(bytes), c.damage) << what;
    // The same rule applied to the decoded text, where a fault shows as U+FFFD. It must agree with
    // the rule on the raw bytes in each row.
    EXPECT_EQ(reads_as_damaged_text(decode_utf8(bytes)), c.damage) << what;
  }
}

TEST(DecodeDamaged, AsciiButOneCutCharacterIsOneLeadByteAndWhatItKept) {
  struct Case {
    std::string bytes;
    bool one_cut;
  };
  // A cut can keep one, two or three bytes, as C3, E2 80 and F0 9F 98 do, and be followed by ASCII
  // or by the end. Refused are a whole character (E2 80 A6), a continuation byte with no lead
  // (80), bytes that never begin a character (C0, F5), a second cut, and a whole é beside the cut,
  // since the rest is then not ASCII.
  const Case cases[] = {
      {"abc\xC3", true},          {"abc\xC3 def", true},      {"abc\xE2\x80", true},
      {"abc\xE2\x80!", true},     {"\xF0\x9F\x98 x", true},  {"\xC3", true},
      {"abc", false},              {"", false},                {"abc\xE2\x80\xA6", false},
      {"\x80" "abc", false},       {"abc\xC0 d", false},        {"abc\xF5 d", false},
      {"\xC3 x \xC3", false},     {"\xC3\xA9 x \xC3", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_ascii_but_one_cut_utf8_character(c.bytes), c.one_cut)
        << testing::PrintToString(c.bytes);
  }
}

TEST(DecodeDamaged, MostlyAsciiNotesAreDamagedWhereNoCleanLegacyReadingMakesSense) {
  // Short notes with few characters beyond ASCII, where a clean
  // single-byte reading is always at hand. First files of ASCII and one
  // byte that begins a UTF-8 character (and maybe a continuation byte it
  // kept): a UTF-8 file whose only character beyond ASCII lost a byte, or
  // ASCII with one legacy character.
  struct Case {
    const char* name;
    std::string bytes;
    std::string text;
    const char* label;  // with one U+FFFD in `text` for a damaged file
  };
  const char* const kUtf8 = "UTF-8";
  const char* const kLegacy = nullptr;  // whichever single-byte name reads it
  // In the legacy rows the odd byte could also begin a UTF-8 character, with nothing after it that
  // continues one, so the bytes alone fit both readings. The rows expect the surrounding letters
  // to tell them apart: C3 after the small letters of "Lautst" is a cut character, while D3 among
  // the capitals of "OPCI" is Ó. D8 at the end becomes и, as in ISO-8859-5, not the Ø of
  // windows-1252. In the Shift_JIS row the fault is the 83 before the comma.
  const Case cases[] = {
      {"cut at the end, a capital after small letters", "Passt die Lautst\xC3",
       "Passt die Lautst\xEF\xBF\xBD", kUtf8},
      {"bad trail byte inside a word", "Le PNG transform\xC3: a une large",
       "Le PNG transform\xEF\xBF\xBD: a une large", kUtf8},
      {"cut inside a word, windows-1250's capital", "La anchura m\xC3nima del elemento",
       "La anchura m\xEF\xBF\xBDnima del elemento", kUtf8},
      {"a second capital before small letters", "## W\xC3hlen Sie eine Schrift",
       "## W\xEF\xBF\xBDhlen Sie eine Schrift", kUtf8},
      {"a lone Cyrillic letter among Latin words", "Impossible de renommer \xC3 nouveau",
       "Impossible de renommer \xEF\xBF\xBD nouveau", kUtf8},
      {"three bytes cut to two, a lone ideograph", "Nepavyko atverti failo \xE2\x80",
       "Nepavyko atverti failo \xEF\xBF\xBD", kUtf8},
      {"a small letter after small letters", "Caf\xE9 au lait", "Caf\xC3\xA9 au lait", kLegacy},
      {"sharp s, a small letter among capitals' bytes", "Gro\xDF-/Kleinschreibung",
       "Gro\xC3\x9F-/Kleinschreibung", kLegacy},
      {"a capital after capitals", "[OPCI\xD3N...]", "[OPCI\xC3\x93N...]", kLegacy},
      {"a capital beginning a word", "# \xD6vervaka filer", "# \xC3\x96vervaka filer", kLegacy},
      {"a capital standing alone", "expansion   \xC4", "expansion   \xC3\x84", kLegacy},
      {"a sign between digits", "Format A4\xD7" "6 mm", "Format A4\xC3\x97" "6 mm", kLegacy},
      {"a letter of another alphabet at the very end", "-p, --interactive            \xD8",
       "-p, --interactive            \xD0\xB8", kLegacy},
      // Then double-byte notes with a few characters and one fault, where
      // a single-byte reading makes words no language writes.
      {"Big5 read as IBM866 frames", "## -q, --quiet, --silent\t\xA4.\xC5\xE3",
       "## -q, --quiet, --silent\t\xEF\xBF\xBD.\xE9\xA1\xAF", "Big5"},
      {"Shift_JIS katakana read as Mac Roman",
       "\x83\x89\x83" "C\x83,\x83\x93\x83X GPLv3+: GNU GPL version 3 or later <%s>.\n"
       "This is free software: you are free to change an",
       "\xE3\x83\xA9\xE3\x82\xA4\xEF\xBF\xBD,\xE3\x83\xB3\xE3\x82\xB9 GPLv3+: GNU GPL version 3 or "
       "later <%s>.\nThis is free software: you are free to change an",
       "Shift_JIS"},
  };
  for (const Case& c : cases) {
    const DecodedText decoded = decode_document(c.bytes);
    // Derived from the expected text, so a row states its damage once. This holds because no row's
    // input contains U+FFFD itself, and it allows for one fault at most.
    const bool damaged = c.text.find(kReplacement) != std::string::npos;
    EXPECT_EQ(decoded.text, c.text) << c.name << ", read as " << decoded.encoding;
    // Without a label, a name other than UTF-8 passes: several single-byte encodings can give the
    // same text for such a short note, and the text check above has already fixed what it must
    // say.
    if (c.label) {
      EXPECT_EQ(decoded.encoding, c.label) << c.name;
    } else {
      EXPECT_NE(decoded.encoding, kUtf8) << c.name;
    }
    EXPECT_EQ(decoded.undecodable, damaged ? 1u : 0u) << c.name;
  }
}

TEST(DecodeDamaged, LegacyTextIsNotTakenForDamagedUtf8) {
  // Every accented letter of single-byte text is a malformed sequence when
  // read as UTF-8, and nothing well-formed stands beside them.
  const std::string cases[] = {
      "Caf\xE9 cr\xE8me br\xFBl\xE9" "e",                       // windows-1252
      "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0!",              // windows-1251
      "Na\xEFve \xC3\xA9 r\xE9sum\xE9 \xE0 la cr\xE8me",     // one "Ã©" among them
  };
  // The label has to differ from UTF-8; which legacy name is given is left open. The third text
  // comes nearest to a mistake: its C3 A9 is a valid é in UTF-8, but it stands against five
  // faults, and the table of limits above already asks nine well-formed characters for three.
  for (const std::string& bytes : cases) {
    EXPECT_NE(decode_document(bytes).encoding, "UTF-8") << testing::PrintToString(bytes);
  }
}

}  // namespace
}  // namespace quillmere::encoding
