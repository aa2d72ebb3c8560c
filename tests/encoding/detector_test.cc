/*
 * Checks that detect_encoding picks an encoding able to read the given bytes, using decode as the
 * judge. Samples in many scripts are detected, decoded with the answer and compared with the known
 * text, so a different encoding that gives the same text also passes. Only the GBK and gb18030
 * test compares the answer itself. The edge-case and long-file tests ask for less: decoding with
 * the answer must not replace anything, whatever the text turns out to be.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "encoding/detector.h"
#include "encoding/whatwg.h"

namespace quillmere::encoding {
namespace {

struct DetectionCase {
  std::string_view encoding;  // a name that reads `bytes` back as `text`
  std::string_view text;
  // Literals are split where a character that is also a hex digit follows an escape. Without the
  // split in "\xA1" "A", the compiler would take the A as part of the escape instead of as the
  // second byte of a Big5 character.
  std::string_view bytes;
};

// A sample counts as detected when the answer reads the bytes back as the
// original text: encodings that agree on these bytes are equally right.
const DetectionCase kDetectionCases[] = {
    {"GBK", "今天下午我们在图书馆讨论了新项目的计划，大家都认为应该先完成用户界面的设计。",
     "\xBD\xF1\xCC\xEC\xCF\xC2\xCE\xE7\xCE\xD2\xC3\xC7\xD4\xDA\xCD\xBC\xCA\xE9\xB9\xDD\xCC\xD6\xC2\xDB\xC1\xCB\xD0\xC2\xCF\xEE\xC4\xBF\xB5\xC4\xBC\xC6\xBB\xAE\xA3\xAC\xB4\xF3\xBC\xD2\xB6\xBC\xC8\xCF\xCE\xAA\xD3\xA6\xB8\xC3\xCF\xC8\xCD\xEA\xB3\xC9\xD3\xC3\xBB\xA7\xBD\xE7\xC3\xE6\xB5\xC4\xC9\xE8\xBC\xC6\xA1\xA3"},
    // Short Chinese text is where other detectors guess Japanese or Latin.
    {"GBK", "文件已保存。",
     "\xCE\xC4\xBC\xFE\xD2\xD1\xB1\xA3\xB4\xE6\xA1\xA3"},
    {"Big5", "這份文件說明如何安裝軟體，請先閱讀注意事項，再開始設定系統。",
     "\xB3o\xA5\xF7\xA4\xE5\xA5\xF3\xBB\xA1\xA9\xFA\xA6p\xA6\xF3\xA6w\xB8\xCB\xB3n\xC5\xE9\xA1" "A\xBD\xD0\xA5\xFD\xBE\\\xC5\xAA\xAA`\xB7N\xA8\xC6\xB6\xB5\xA1" "A\xA6" "A\xB6}\xA9l\xB3]\xA9w\xA8t\xB2\xCE\xA1" "C"},
    {"Shift_JIS", "このファイルには設定の説明が書かれています。保存する前に内容を確認してください。",
     "\x82\xB1\x82\xCC\x83t\x83@\x83" "C\x83\x8B\x82\xC9\x82\xCD\x90\xDD\x92\xE8\x82\xCC\x90\xE0\x96\xBE\x82\xAA\x8F\x91\x82\xA9\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x81" "B\x95\xDB\x91\xB6\x82\xB7\x82\xE9\x91O\x82\xC9\x93\xE0\x97" "e\x82\xF0\x8Am\x94" "F\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81" "B"},
    {"EUC-JP", "このファイルには設定の説明が書かれています。保存する前に内容を確認してください。",
     "\xA4\xB3\xA4\xCE\xA5\xD5\xA5\xA1\xA5\xA4\xA5\xEB\xA4\xCB\xA4\xCF\xC0\xDF\xC4\xEA\xA4\xCE\xC0\xE2\xCC\xC0\xA4\xAC\xBD\xF1\xA4\xAB\xA4\xEC\xA4\xC6\xA4\xA4\xA4\xDE\xA4\xB9\xA1\xA3\xCA\xDD\xC2\xB8\xA4\xB9\xA4\xEB\xC1\xB0\xA4\xCB\xC6\xE2\xCD\xC6\xA4\xF2\xB3\xCE\xC7\xA7\xA4\xB7\xA4\xC6\xA4\xAF\xA4\xC0\xA4\xB5\xA4\xA4\xA1\xA3"},
    {"EUC-KR", "이 문서는 프로그램을 설치하는 방법을 설명합니다. 먼저 설정을 확인하십시오.",
     "\xC0\xCC \xB9\xAE\xBC\xAD\xB4\xC2 \xC7\xC1\xB7\xCE\xB1\xD7\xB7\xA5\xC0\xBB \xBC\xB3\xC4\xA1\xC7\xCF\xB4\xC2 \xB9\xE6\xB9\xFD\xC0\xBB \xBC\xB3\xB8\xED\xC7\xD5\xB4\xCF\xB4\xD9. \xB8\xD5\xC0\xFA \xBC\xB3\xC1\xA4\xC0\xBB \xC8\xAE\xC0\xCE\xC7\xCF\xBD\xCA\xBD\xC3\xBF\xC0."},
    {"windows-1251", "Этот документ описывает, как установить программу и настроить её для работы.",
     "\xDD\xF2\xEE\xF2 \xE4\xEE\xEA\xF3\xEC\xE5\xED\xF2 \xEE\xEF\xE8\xF1\xFB\xE2\xE0\xE5\xF2, \xEA\xE0\xEA \xF3\xF1\xF2\xE0\xED\xEE\xE2\xE8\xF2\xFC \xEF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xF3 \xE8 \xED\xE0\xF1\xF2\xF0\xEE\xE8\xF2\xFC \xE5\xB8 \xE4\xEB\xFF \xF0\xE0\xE1\xEE\xF2\xFB."},
    {"KOI8-U", "Цей документ пояснює, як встановити програму та налаштувати її для роботи з файлами.",
     "\xE3\xC5\xCA \xC4\xCF\xCB\xD5\xCD\xC5\xCE\xD4 \xD0\xCF\xD1\xD3\xCE\xC0\xA4, \xD1\xCB \xD7\xD3\xD4\xC1\xCE\xCF\xD7\xC9\xD4\xC9 \xD0\xD2\xCF\xC7\xD2\xC1\xCD\xD5 \xD4\xC1 \xCE\xC1\xCC\xC1\xDB\xD4\xD5\xD7\xC1\xD4\xC9 \xA7\xA7 \xC4\xCC\xD1 \xD2\xCF\xC2\xCF\xD4\xC9 \xDA \xC6\xC1\xCA\xCC\xC1\xCD\xC9."},
    {"windows-1252", "Le fichier a été enregistré. Veuillez vérifier les paramètres avant de continuer, s'il vous plaît.",
     "Le fichier a \xE9t\xE9 enregistr\xE9. Veuillez v\xE9rifier les param\xE8tres avant de continuer, s'il vous pla\xEEt."},
    // uchardet calls this windows-1250, where "è" reads as "č".
    {"windows-1252", "Il pacchetto non è installato e quindi non è disponibile.",
     "Il pacchetto non \xE8 installato e quindi non \xE8 disponibile."},
    {"windows-1252", "Die Datei wurde gespeichert. Bitte überprüfen Sie die Einstellungen, bevor Sie fortfahren.",
     "Die Datei wurde gespeichert. Bitte \xFC" "berpr\xFC" "fen Sie die Einstellungen, bevor Sie fortfahren."},
    {"macintosh", "Le fichier a été enregistré. Veuillez vérifier les paramètres avant de continuer.",
     "Le fichier a \x8Et\x8E enregistr\x8E. Veuillez v\x8Erifier les param\x8Ftres avant de continuer."},
    {"ISO-8859-2", "Plik został zapisany. Sprawdź ustawienia przed kontynuowaniem pracy z dokumentem źródłowym.",
     "Plik zosta\xB3 zapisany. Sprawd\xBC ustawienia przed kontynuowaniem pracy z dokumentem \xBCr\xF3" "d\xB3owym."},
    {"windows-1253", "Το αρχείο αποθηκεύτηκε. Ελέγξτε τις ρυθμίσεις πριν συνεχίσετε την εργασία σας.",
     "\xD4\xEF \xE1\xF1\xF7\xE5\xDF\xEF \xE1\xF0\xEF\xE8\xE7\xEA\xE5\xFD\xF4\xE7\xEA\xE5. \xC5\xEB\xDD\xE3\xEE\xF4\xE5 \xF4\xE9\xF2 \xF1\xF5\xE8\xEC\xDF\xF3\xE5\xE9\xF2 \xF0\xF1\xE9\xED \xF3\xF5\xED\xE5\xF7\xDF\xF3\xE5\xF4\xE5 \xF4\xE7\xED \xE5\xF1\xE3\xE1\xF3\xDF\xE1 \xF3\xE1\xF2."},
    {"windows-1254", "Dosya kaydedildi. Lütfen devam etmeden önce ayarları kontrol edin ve değişiklikleri gözden geçirin.",
     "Dosya kaydedildi. L\xFCtfen devam etmeden \xF6nce ayarlar\xFD kontrol edin ve de\xF0i\xFEiklikleri g\xF6zden ge\xE7irin."},
    {"windows-1256", "تم حفظ الملف بنجاح. يرجى التحقق من الإعدادات قبل المتابعة.",
     "\xCA\xE3 \xCD\xDD\xD9 \xC7\xE1\xE3\xE1\xDD \xC8\xE4\xCC\xC7\xCD. \xED\xD1\xCC\xEC \xC7\xE1\xCA\xCD\xDE\xDE \xE3\xE4 \xC7\xE1\xC5\xDA\xCF\xC7\xCF\xC7\xCA \xDE\xC8\xE1 \xC7\xE1\xE3\xCA\xC7\xC8\xDA\xC9."},
    {"windows-874", "บันทึกไฟล์เรียบร้อยแล้ว กรุณาตรวจสอบการตั้งค่าก่อนดำเนินการต่อ",
     "\xBA\xD1\xB9\xB7\xD6\xA1\xE4\xBF\xC5\xEC\xE0\xC3\xD5\xC2\xBA\xC3\xE9\xCD\xC2\xE1\xC5\xE9\xC7 \xA1\xC3\xD8\xB3\xD2\xB5\xC3\xC7\xA8\xCA\xCD\xBA\xA1\xD2\xC3\xB5\xD1\xE9\xA7\xA4\xE8\xD2\xA1\xE8\xCD\xB9\xB4\xD3\xE0\xB9\xD4\xB9\xA1\xD2\xC3\xB5\xE8\xCD"},
    // Mostly English with one word of another script: the word's letter
    // pairs, not the English around it, decide.
    {"windows-1255",
     "* [Current RGBA](https://example.org/doc/20.html)\nHorizontally homogeneous sizing\n\nHTTP proxy authentication required\n\n### The title of the font chooser dialog\n\n> קובץ\n",
     "* [Current RGBA](https://example.org/doc/20.html)\nHorizontally homogeneous sizing\n\nHTTP proxy authentication required\n\n### The title of the font chooser dialog\n\n> \xF7\xE5\xE1\xF5\n"},
    {"Big5",
     "最近=\n範例：\n  $ %s --to=si 1000\n            -> \"1.0K\"\n  $ %s --to=iec 2048\n           -> \"2.0K\"\n  $ echo 1K | %s --from=si\n           -> \"1000\"\n",
     "\xB3\xCC\xAA\xF1=\n\xBD""d\xA8\xD2\xA1G\n  $ %s --to=si 1000\n            -> \x22""1.0K\x22\n  $ %s --to=iec 2048\n           -> \x22""2.0K\x22\n  $ echo 1K | %s --from=si\n           -> \x22""1000\x22\n"},
};

TEST(DetectorTest, ReadsRealTextBackInTheMainFamilies) {
  for (const DetectionCase& row : kDetectionCases) {
    // The table itself must be right before the detector is judged on it.
    auto reference = encoding_for_label(row.encoding);
    // These are ASSERTs because the next lines depend on them: an unknown label leaves nothing to
    // dereference, and a wrong sample would blame the detector for a mistake in the table. The
    // first bad row therefore ends the test, while a wrong detection further down is reported and
    // the loop goes on.
    ASSERT_TRUE(reference.has_value()) << row.encoding;
    Decoded expected = decode(*reference, row.bytes);
    ASSERT_FALSE(expected.replaced) << row.encoding << ": " << row.text;
    ASSERT_EQ(expected.text, row.text) << row.encoding;

    Encoding detected = detect_encoding(row.bytes);
    Decoded read = decode(detected, row.bytes);
    EXPECT_FALSE(read.replaced) << row.encoding << " detected as " << encoding_name(detected);
    // Single-byte encodings map nearly all bytes to something, so the replacement check alone
    // would let many wrong answers through. In the Polish row the byte BC is "ź" in ISO-8859-2 but
    // "Ľ" in windows-1250: both decode without a replacement, and only this comparison tells them
    // apart.
    EXPECT_EQ(read.text, row.text) << row.encoding << " detected as " << encoding_name(detected);
  }
}

TEST(DetectorTest, NamesGbkAndGb18030ByWhatTheBytesUse) {
  struct NamingCase {
    std::string_view description;
    // An owning string, because the rows are joined from pieces at run time and a view would point
    // into a temporary that is already gone.
    std::string bytes;
    Encoding expected;
  };
  // Six characters of two bytes each, 12 bytes in all. The second row puts this text on both sides
  // of its four-byte sequence, so those four bytes alone must change the answer from GBK to
  // gb18030.
  const std::string chinese = "\xCE\xC4\xBC\xFE\xD2\xD1\xB1\xA3\xB4\xE6\xA1\xA3";  // 文件已保存。
  const NamingCase cases[] = {
      {"two-byte characters only", chinese + chinese, Encoding::kGbk},
      // "€" is one byte in GBK; U+00E9 "é" needs gb18030's four bytes.
      {"a four-byte sequence", chinese + "\x81\x30\x89\x37" + chinese, Encoding::kGb18030},
  };
  for (const NamingCase& row : cases) {
    // The answer is compared directly because decoding could not show the difference: in the
    // WHATWG standard GBK and gb18030 share one decoder, so both would give the same text here. In
    // 81 30 89 37 the second byte is a digit, below the range of second bytes in two-byte
    // characters, which starts at 40. That is what marks the longer form.
    EXPECT_EQ(detect_encoding(row.bytes), row.expected) << row.description;
  }
}

// The detector has no way to say that it does not know, so callers may decode with its answer
// directly. Damaged or meaningless input must still get an encoding that maps all of its bytes,
// which often rules out the likely looking one: "abc" followed by 81 ends in the middle of a
// character in GBK or Shift_JIS, and E4 B8 followed by a space is broken UTF-8.
TEST(DetectorTest, AlwaysAnswersWithSomethingThatReadsTheBytes) {
  struct EdgeCase {
    std::string_view description;
    std::string_view bytes;
  };
  const EdgeCase cases[] = {
      {"nothing at all", ""},
      {"a lone high byte", "\xFF"},
      {"a lead byte cut off at the end", "abc\x81"},
      {"bytes with no text in them", "\x00\x01\x02\x03\x80\x81\x82"},
      {"a broken UTF-8 sequence in ASCII", "plain text \xE4\xB8 and more"},
      {"control characters and high bytes", "\x1B[0m\xC8\xC9\xCA\x1B[1m"},
  };
  for (const EdgeCase& row : cases) {
    Encoding detected = detect_encoding(row.bytes);
    // Empty input passes with any answer, since decoding nothing replaces nothing. The test fixes
    // no particular encoding for these rows, so tuning the detector may change the names without
    // breaking it.
    EXPECT_FALSE(decode(detected, row.bytes).replaced)
        << row.description << ": " << encoding_name(detected);
  }
}

TEST(DetectorTest, LongFilesAreReadWholeNotJustTheirStart) {
  // The judged prefix is Latin text; a Cyrillic line far behind it must not
  // make the answer replace anything.
  std::string bytes;
  // A line is 48 bytes, so the loop stops after 1366 lines with 65,568 bytes, just past 64 KiB. If
  // the detector is changed to judge a longer prefix, this size has to grow too, or the last line
  // will no longer lie behind it.
  while (bytes.size() < 64 * 1024) {
    bytes += "Le fichier a \xE9t\xE9 enregistr\xE9 avant de continuer.\n";
  }
  // windows-1252 reads these four bytes as "ÈÉÊË", so an answer that fits the French lines can
  // still pass. What must not happen is an answer chosen from the start that has no mapping for a
  // byte at the end.
  bytes += "\xC8\xC9\xCA\xCB\n";
  Encoding detected = detect_encoding(bytes);
  EXPECT_FALSE(decode(detected, bytes).replaced) << encoding_name(detected);
}

}  // namespace
}  // namespace quillmere::encoding
