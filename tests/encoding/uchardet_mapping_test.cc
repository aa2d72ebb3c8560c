/*
 * Checks the two steps between uchardet and the rest of the encoding code. One test feeds names to
 * encoding_for_uchardet_name and expects a WHATWG encoding or nothing. The other runs
 * uchardet_guess on bytes and expects the name as uchardet spells it, before any mapping. The
 * steps are tested apart, so a failure shows whether the guess or the table is at fault.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "encoding/detect_uchardet.h"

namespace quillmere::encoding {
namespace {

struct MappingCase {
  std::string_view uchardet_name;
  // Nothing means that the name must not be used, as for EUC-TW or IBM852, which have no WHATWG
  // encoding. Some names land on a wider relative instead: ISO-8859-1 on windows-1252, TIS-620 on
  // windows-874, UHC on EUC-KR. UTF-16 comes without a byte order and is taken as little-endian.
  std::optional<Encoding> expected;
};

// Every answer uchardet 0.0.7 can give, plus names later versions add.
constexpr MappingCase kMappingCases[] = {
    {"ASCII", Encoding::kWindows1252},
    {"UTF-8", Encoding::kUtf8},
    {"UTF-16", Encoding::kUtf16Le},
    {"UTF-32", std::nullopt},
    {"BIG5", Encoding::kBig5},
    {"EUC-JP", Encoding::kEucJp},
    {"EUC-KR", Encoding::kEucKr},
    {"UHC", Encoding::kEucKr},
    {"EUC-TW", std::nullopt},
    {"GB18030", Encoding::kGb18030},
    {"HZ-GB-2312", std::nullopt},
    {"ISO-2022-CN", std::nullopt},
    {"ISO-2022-KR", std::nullopt},
    {"ISO-2022-JP", Encoding::kIso2022Jp},
    {"SHIFT_JIS", Encoding::kShiftJis},
    {"ISO-8859-1", Encoding::kWindows1252},
    {"ISO-8859-2", Encoding::kIso8859_2},
    {"ISO-8859-3", Encoding::kIso8859_3},
    {"ISO-8859-4", Encoding::kIso8859_4},
    {"ISO-8859-5", Encoding::kIso8859_5},
    {"ISO-8859-6", Encoding::kIso8859_6},
    {"ISO-8859-7", Encoding::kIso8859_7},
    {"ISO-8859-8", Encoding::kIso8859_8},
    {"ISO-8859-9", Encoding::kWindows1254},
    {"ISO-8859-10", Encoding::kIso8859_10},
    {"ISO-8859-11", Encoding::kWindows874},
    {"ISO-8859-13", Encoding::kIso8859_13},
    {"ISO-8859-15", Encoding::kIso8859_15},
    {"ISO-8859-16", Encoding::kIso8859_16},
    {"TIS-620", Encoding::kWindows874},
    {"WINDOWS-1250", Encoding::kWindows1250},
    {"WINDOWS-1251", Encoding::kWindows1251},
    {"WINDOWS-1252", Encoding::kWindows1252},
    {"WINDOWS-1253", Encoding::kWindows1253},
    {"WINDOWS-1254", Encoding::kWindows1254},
    {"WINDOWS-1255", Encoding::kWindows1255},
    {"WINDOWS-1256", Encoding::kWindows1256},
    {"WINDOWS-1257", Encoding::kWindows1257},
    {"WINDOWS-1258", Encoding::kWindows1258},
    {"KOI8-R", Encoding::kKoi8U},
    {"IBM866", Encoding::kIbm866},
    {"IBM852", std::nullopt},
    {"IBM855", std::nullopt},
    {"MAC-CYRILLIC", Encoding::kXMacCyrillic},
    {"MAC-CENTRALEUROPE", std::nullopt},
    {"VISCII", std::nullopt},
    {"GEORGIAN-ACADEMY", std::nullopt},
    {"GEORGIAN-PS", std::nullopt},
    {"CP737", std::nullopt},
    // Spelling does not matter; nonsense and silence map to nothing.
    {"windows-1252", Encoding::kWindows1252},
    {"Uhc", Encoding::kEucKr},
    {"", std::nullopt},
    {"NOT-A-CHARSET", std::nullopt},
};

TEST(UchardetMappingTest, MapsEveryAnswerToAWhatwgEncodingOrNothing) {
  for (const MappingCase& row : kMappingCases) {
    // Comparing optionals covers both kinds of row at once: an unexpected encoding fails just as a
    // missing one does.
    EXPECT_EQ(encoding_for_uchardet_name(row.uchardet_name), row.expected)
        << "uchardet name: " << row.uchardet_name;
  }
}

TEST(UchardetMappingTest, GuessesTheObviousCases) {
  struct GuessCase {
    std::string_view bytes;
    // An empty name stands for no guess, which is the answer for empty input. The GBK sample has
    // only two-byte characters, yet uchardet answers GB18030, so telling the two apart is left to
    // later code.
    std::string_view expected;
  };
  const GuessCase cases[] = {
      {"", ""},
      // "文件已保存。文件已保存。" in GBK.
      {"\xCE\xC4\xBC\xFE\xD2\xD1\xB1\xA3\xB4\xE6\xA1\xA3\xCE\xC4\xBC\xFE\xD2\xD1\xB1\xA3\xB4\xE6\xA1\xA3",
       "GB18030"},
  };
  for (const GuessCase& row : cases) {
    EXPECT_EQ(uchardet_guess(row.bytes), row.expected) << "bytes of length " << row.bytes.size();
  }
}

}  // namespace
}  // namespace quillmere::encoding
