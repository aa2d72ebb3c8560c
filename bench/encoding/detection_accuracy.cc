// Accuracy of encoding detection over text in many languages and legacy
// encodings: a sample counts as right when opening it gives back exactly
// the original text. Damaged samples count as right when they open as
// their own text, U+FFFD standing at the fault, under the label their
// encoding's damage gets. Reads the corpus that
// scripts/build_detection_corpus.py writes.
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "encoding/damage.h"
#include "encoding/decode_document.h"
#include "encoding/detect_uchardet.h"
#include "encoding/detector.h"

namespace enc = quillmere::encoding;

namespace {

// One line of the corpus. main fills it by position in a braced list, so the order of the fields
// must match the order there.
struct Sample {
  std::string encoding;
  std::string language;
  // The size class the corpus states, not bytes.size(). The tables group by it, and the large-file
  // runs pick the samples marked 5000.
  int length = 0;
  bool markdown = false;
  std::string text;
  std::string bytes;
  std::string damage;  // "kind@place"; empty for a clean sample
  std::string want;    // what a damaged sample should open as
};

// Reads two digits at a time, so "c3a9" gives the bytes C3 and A9. A single digit left at the end
// is ignored, and a pair that does not start with a hex digit makes stoi throw.
std::string from_hex(const std::string& hex) {
  std::string out;
  out.reserve(hex.size() / 2);
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return out;
}

// Counts how often a condition held. It also serves conditions that are not successes, such as a
// wrong "GBK fallback", where a low percentage is the good one.
struct Tally {
  long right = 0;
  long total = 0;
  void add(bool ok) { right += ok; ++total; }
  // An empty tally gives 0.0 instead of dividing by zero. Multiplying by 100.0 first makes the
  // division a floating-point one: 3 of 4 is 75.0.
  double percent() const { return total ? 100.0 * right / total : 0.0; }
};

// The baseline: uchardet's answer through the name mapping, nothing else.
enc::Encoding uchardet_with_mapping(std::string_view bytes) {
  // A guess that maps to no encoding is taken as GBK, so the baseline has an answer for every
  // sample.
  return enc::encoding_for_uchardet_name(enc::uchardet_guess(bytes)).value_or(enc::Encoding::kGbk);
}

// The label a damaged file of `encoding` opens under: GBK and gb18030 get
// the "GBK fallback"; every other encoding keeps its name.
std::string damaged_label(const std::string& encoding) {
  return encoding == "GBK" || encoding == "gb18030" ? "GBK fallback" : encoding;
}

void report_damaged(const std::vector<Sample>& damaged, bool verbose) {
  if (damaged.empty()) return;
  // The inner map mixes three sorts of key: the kind of damage, its place, and "" for all samples.
  // "cut@middle" is added under "cut", "middle" and "", so kinds and places must not share a name.
  std::map<std::string, std::map<std::string, Tally>> by_encoding;  // kind -> tally
  std::map<int, Tally> by_length;
  std::map<std::string, long> mistakes;
  Tally overall, counted;
  for (const Sample& sample : damaged) {
    enc::DecodedText opened = enc::decode_document(sample.bytes);
    // Stricter than the test for clean samples: the right text under another label is still a
    // mistake.
    bool ok = opened.text == sample.want && opened.encoding == damaged_label(sample.encoding);
    overall.add(ok);
    // Kept apart from ok: it asks only whether the decoder reported exactly one undecodable place,
    // whatever the text and label were.
    counted.add(opened.undecodable == 1);
    // The damage must contain an '@'. Without one, kind would be the whole string and the substr
    // two lines below would start past its end and throw.
    std::string kind = sample.damage.substr(0, sample.damage.find('@'));
    by_encoding[sample.encoding][kind].add(ok);
    by_encoding[sample.encoding][sample.damage.substr(kind.size() + 1)].add(ok);
    by_encoding[sample.encoding][""].add(ok);
    by_length[sample.length].add(ok);
    if (!ok) ++mistakes[sample.encoding + " " + sample.damage + " -> " + opened.encoding];
    if (!ok && verbose) {
      std::printf("DAMAGED MISTAKE %s %s %d %s -> %s\n  want: %s\n  got:  %s\n",
                  sample.language.c_str(), sample.encoding.c_str(), sample.length,
                  sample.damage.c_str(), opened.encoding.c_str(), sample.want.substr(0, 80).c_str(),
                  opened.text.substr(0, 80).c_str());
    }
  }
  std::printf("\ndamaged files opened as their own text (U+FFFD only at the fault, label "
              "\"UTF-8\", the encoding's name, or \"GBK fallback\" for GBK and gb18030):\n");
  // These keys must stay in the order of the headings printed next, where "" is the column "all".
  // A column without samples shows "-", which keeps it apart from a real 0.0%.
  const char* columns[] = {"", "cut", "stray", "trail", "start", "middle", "end"};
  std::printf("%-16s %8s %8s %8s %8s %8s %8s %8s\n", "encoding", "all", "cut", "stray", "trail",
              "start", "middle", "end");
  for (const auto& [name, kinds] : by_encoding) {
    std::printf("%-16s", name.c_str());
    for (const char* column : columns) {
      auto found = kinds.find(column);
      if (found == kinds.end()) std::printf(" %8s", "-");
      else std::printf(" %7.1f%%", found->second.percent());
    }
    std::printf("\n");
  }
  std::printf("\n%-16s %10s\n", "length", "damaged");
  for (const auto& [length, tally] : by_length) {
    std::printf("%-16d %9.1f%%\n", length, tally.percent());
  }
  std::printf("\ndamaged overall: %.2f%% (%ld/%ld) opened as their own text; the one fault "
              "counted as one undecodable place in %.2f%%\n",
              overall.percent(), overall.right, overall.total, counted.percent());
  std::printf("goal: 100%% of damaged files opened as their own text\n");
  if (!mistakes.empty()) std::printf("damaged mistakes (sample -> label given):\n");
  for (const auto& [what, count] : mistakes) std::printf("  %-48s %ld\n", what.c_str(), count);
}

}  // namespace

int main(int argc, char** argv) {
  // The flag counts only as the one extra argument. Any other second argument leaves verbose false
  // with argc at 3, so the test below prints the usage and returns 2.
  bool verbose = argc == 3 && std::string(argv[2]) == "--mistakes";
  if (argc != 2 && !verbose) {
    std::fprintf(stderr, "usage: detection_accuracy CORPUS.jsonl [--mistakes]\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  std::vector<Sample> samples, damaged;
  long dropped = 0;
  for (std::string line; std::getline(in, line);) {
    // Each line must be one complete JSON object; a blank or broken line throws here. The clean
    // samples may leave out "damage" and "want", which default to empty, but the other fields are
    // required.
    auto json = nlohmann::json::parse(line);
    Sample sample{json["encoding"], json["language"], json["length"], json["markdown"],
                  json["text"], from_hex(json["hex"]), json.value("damage", ""),
                  json.value("want", "")};
    // Only what the standard's decoder reads back exactly is a fair test;
    // for a damaged sample, with U+FFFD at the fault and nowhere else.
    auto encoding = enc::encoding_for_label(sample.encoding);
    const std::string& expected = sample.damage.empty() ? sample.text : sample.want;
    // An encoding name without a known label is dropped as well, and the || keeps the empty
    // optional from being dereferenced.
    if (!encoding || enc::decode(*encoding, sample.bytes).text != expected) {
      ++dropped;
      continue;
    }
    (sample.damage.empty() ? samples : damaged).push_back(std::move(sample));
  }

  // The inner key is the sample's length, with 0 standing for all lengths together, so no sample
  // may itself have length 0.
  std::map<std::string, std::map<int, Tally>> by_encoding;
  std::map<int, Tally> by_length, baseline_by_length;
  std::map<std::string, Tally> baseline_by_encoding;
  Tally overall, baseline, markdown, fallback_wrong, baseline_fallback_wrong;
  std::map<std::string, long> mistakes;  // "expected -> answered"
  double seconds = 0;
  long bytes_total = 0;
  for (const Sample& sample : samples) {
    // Only decode_document lies between the two clock readings. The comparison, the tallies and
    // the uchardet baseline stay out of the speed printed later.
    auto start = std::chrono::steady_clock::now();
    enc::DecodedText opened = enc::decode_document(sample.bytes);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    bytes_total += static_cast<long>(sample.bytes.size());
    // Only the text decides for a clean sample. Encodings that agree on the bytes at hand may swap
    // labels without a mistake being counted.
    bool ok = opened.text == sample.text;
    overall.add(ok);
    by_encoding[sample.encoding][sample.length].add(ok);
    by_encoding[sample.encoding][0].add(ok);
    by_length[sample.length].add(ok);
    if (sample.markdown) markdown.add(ok);
    // Every sample is added, whichever label it got, so the percentage is a share of all clean
    // samples and not of those labelled "GBK fallback".
    fallback_wrong.add(opened.encoding == "GBK fallback" && !ok);
    if (!ok) ++mistakes[sample.encoding + " -> " + opened.encoding];
    if (!ok && verbose) {
      size_t at = 0;
      while (at < sample.text.size() && at < opened.text.size() && sample.text[at] == opened.text[at]) ++at;
      // Shows 60 bytes starting 30 before the first difference: a difference at 100 prints bytes
      // 70 to 129. Near the start it begins at 0, because the unsigned subtraction would wrap.
      // Since from never passes the end of either text, both substr calls are valid.
      size_t from = at > 30 ? at - 30 : 0;
      std::printf("MISTAKE %s %s %d uchardet=%s -> %s\n  want: %s\n  got:  %s\n",
                  sample.language.c_str(), sample.encoding.c_str(), sample.length,
                  enc::uchardet_guess(sample.bytes).c_str(), opened.encoding.c_str(),
                  sample.text.substr(from, 60).c_str(), opened.text.substr(from, 60).c_str());
    }
    // The baseline differs in where the guess comes from, and its text is judged by the same
    // comparison.
    enc::DecodedText base = enc::decode_with_guess(sample.bytes, uchardet_with_mapping(sample.bytes));
    bool base_ok = base.text == sample.text;
    baseline.add(base_ok);
    baseline_by_encoding[sample.encoding].add(base_ok);
    baseline_by_length[sample.length].add(base_ok);
    baseline_fallback_wrong.add(base.encoding == "GBK fallback" && !base_ok);
  }

  std::printf("samples: %zu clean, %zu damaged (dropped %ld that the standard's decoders do "
              "not read back)\n", samples.size(), damaged.size(), dropped);
  std::printf("\n%-16s %8s %8s %8s %8s %8s %8s | %s\n", "encoding", "all", "30", "100", "300",
              "1000", "5000", "uchardet+mapping");
  for (const auto& [name, lengths] : by_encoding) {
    std::printf("%-16s", name.c_str());
    // These lengths must match the headings above. A sample of another length counts under "all"
    // and gets its own row in the next table, but has no column here.
    for (int length : {0, 30, 100, 300, 1000, 5000}) {
      auto found = lengths.find(length);
      if (found == lengths.end()) std::printf(" %8s", "-");
      else std::printf(" %7.1f%%", found->second.percent());
    }
    std::printf(" | %7.1f%%\n", baseline_by_encoding[name].percent());
  }
  std::printf("\n%-16s %10s %18s\n", "length", "detector", "uchardet+mapping");
  for (const auto& [length, tally] : by_length) {
    std::printf("%-16d %9.1f%% %17.1f%%\n", length, tally.percent(),
                baseline_by_length[length].percent());
  }
  std::printf("\noverall: detector %.2f%% (%ld/%ld), uchardet+mapping %.2f%%\n", overall.percent(),
              overall.right, overall.total, baseline.percent());
  std::printf("markdown-flavoured samples: %.2f%%\n", markdown.percent());
  std::printf("\"GBK fallback\" with a wrong text: detector %.2f%% of samples, uchardet+mapping %.2f%%\n",
              fallback_wrong.percent(), baseline_fallback_wrong.percent());
  // The anchors and goals are fixed text. Nothing compares the measured figures with them, and the
  // exit status is 0 even when a goal is missed.
  std::printf("anchors: plain uchardet 91.7%%, uchardet with mapping 97.7%%, best browser-grade "
              "detector 95.8%% (100%% on Chinese at every length)\n");
  std::printf("goals: overall >= 98%%; GBK, gb18030, Big5 >= 99.5%% from 100 bytes; every "
              "encoding >= 95%% from 300 bytes; wrong \"GBK fallback\" <= 0.5%%\n");
  std::printf("decode_document speed on the corpus: %.1f MB/s\n", bytes_total / seconds / 1e6);
  // Large files: the detector reads all bytes, so its speed matters.
  for (const char* name : {"GBK", "windows-1252", "Shift_JIS"}) {
    std::string big;
    // Appends the 5000-length samples of this encoding over and over until there are at least 32
    // MiB; the shift binds tighter than the comparison. The size is tested between rounds, so the
    // last round may overshoot.
    for (size_t round = 0; big.size() < 32u << 20; ++round) {
      for (const Sample& sample : samples) {
        if (sample.encoding == name && sample.length == 5000) big += sample.bytes;
      }
      // Without this an encoding with no such samples would loop forever. Round 0 leaves big
      // empty, round 1 adds nothing either and breaks, and the name is then skipped.
      if (round > 0 && big.empty()) break;
    }
    if (big.empty()) continue;
    auto start = std::chrono::steady_clock::now();
    enc::Encoding detected = enc::detect_encoding(big);
    double detect_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    start = std::chrono::steady_clock::now();
    // The parts printed as "of which" come from separate calls on the same bytes, not from inside
    // detect_encoding or decode_document, so they need not add up exactly.
    std::string uchardet_answer = enc::uchardet_guess(big);
    double uchardet_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    start = std::chrono::steady_clock::now();
    enc::DecodedText opened = enc::decode_document(big);
    double open_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // What asking "damaged UTF-8?" adds before detection.
    start = std::chrono::steady_clock::now();
    bool damaged_utf8 = enc::reads_as_damaged_utf8(big);
    double damage_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.0f MB of %s: detect_encoding %.0f MB/s (answer %s), of which uchardet alone "
                "%.0f MB/s; decode_document %.0f MB/s, of which the damaged-UTF-8 check %.1f ms "
                "(%s)\n",
                big.size() / 1e6, name, big.size() / detect_seconds / 1e6,
                std::string(enc::encoding_name(detected)).c_str(), big.size() / uchardet_seconds / 1e6,
                big.size() / open_seconds / 1e6, damage_seconds * 1e3, damaged_utf8 ? "yes" : "no");
  }
  std::printf("\nmistakes (expected -> label given):\n");
  // The map orders these lines by name, not by count.
  for (const auto& [what, count] : mistakes) std::printf("  %-40s %ld\n", what.c_str(), count);
  report_damaged(damaged, verbose);
  return 0;
}
