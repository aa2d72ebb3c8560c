#!/usr/bin/env python3
"""Builds the encoding-detection corpus from the translations Debian ships.

    build_detection_corpus.py corpus OUT.jsonl   samples for the accuracy benchmark
    build_detection_corpus.py model  OUT.cc      character tables for the detector

Each corpus line is a JSON object: the WHATWG name of the encoding, the
language, the length bucket, whether the sample is Markdown-flavoured, the
original text and the encoded bytes in hex. Only samples that are not valid
UTF-8 are kept. Output is deterministic for a given set of installed
translations.

Damaged samples follow the clean ones: UTF-8 and double-byte text with one
fault (a character cut short, a stray byte, a bad trail byte) at its start,
middle or end. They carry "damage" (what and where) and "want", the text
with U+FFFD at the fault, which is what opening them should give.

The corpus and the model read disjoint sets of translation domains, so the
benchmark never scores text the model was built from.
"""

import collections
import json
import math
import os
import random
import struct
import sys
import unicodedata

LOCALE_DIR = "/usr/share/locale"

# Translation domains of packages the build installs anyway.
CORPUS_DOMAINS = [
    "gtk30", "gtk30-properties", "glib20", "coreutils", "dpkg", "apt",
    "libapt-pkg6.0", "WebKitGTK-4.1", "gdk-pixbuf", "tar", "grep", "sed",
    "findutils", "diffutils", "gtk20", "gtk40",
]
# Everything else; only read when the model is regenerated.
MODEL_EXCLUDED_PREFIXES = ("iso_",)

# Language -> (locale folders, encodings as (Python codec, WHATWG name)).
CYRILLIC = [("cp1251", "windows-1251"), ("koi8_r", "KOI8-R"),
            ("cp866", "IBM866"), ("iso8859_5", "ISO-8859-5"),
            ("mac_cyrillic", "x-mac-cyrillic")]
WESTERN = [("cp1252", "windows-1252"), ("iso8859_15", "ISO-8859-15"),
           ("mac_roman", "macintosh")]
CENTRAL = [("cp1250", "windows-1250"), ("iso8859_2", "ISO-8859-2")]
BALTIC = [("cp1257", "windows-1257"), ("iso8859_13", "ISO-8859-13"),
          ("iso8859_4", "ISO-8859-4")]
LANGUAGES = {
    "zh_CN": (["zh_CN"], [("gbk", "GBK"), ("gb18030", "gb18030")]),
    "zh_TW": (["zh_TW", "zh_HK"], [("big5", "Big5")]),
    "ja": (["ja"], [("shift_jis", "Shift_JIS"), ("euc_jp", "EUC-JP"),
                    ("iso2022_jp", "ISO-2022-JP")]),
    "ko": (["ko"], [("euc_kr", "EUC-KR")]),
    "ru": (["ru"], CYRILLIC),
    "uk": (["uk"], [("cp1251", "windows-1251"), ("koi8_u", "KOI8-U"),
                    ("mac_cyrillic", "x-mac-cyrillic")]),
    "bg": (["bg"], [("cp1251", "windows-1251"), ("iso8859_5", "ISO-8859-5")]),
    "be": (["be"], [("cp1251", "windows-1251")]),
    "sr": (["sr"], [("cp1251", "windows-1251")]),
    "mk": (["mk"], [("cp1251", "windows-1251")]),
    "fr": (["fr"], WESTERN),
    "de": (["de"], WESTERN),
    "es": (["es"], WESTERN),
    "it": (["it"], WESTERN),
    "pt": (["pt", "pt_BR"], WESTERN),
    "nl": (["nl"], [("cp1252", "windows-1252")]),
    "sv": (["sv"], [("cp1252", "windows-1252")]),
    "da": (["da"], [("cp1252", "windows-1252")]),
    "nb": (["nb"], [("cp1252", "windows-1252")]),
    "fi": (["fi"], [("cp1252", "windows-1252")]),
    "ca": (["ca"], [("cp1252", "windows-1252")]),
    "pl": (["pl"], CENTRAL),
    "cs": (["cs"], CENTRAL),
    "sk": (["sk"], CENTRAL),
    "hu": (["hu"], CENTRAL),
    "sl": (["sl"], CENTRAL),
    "hr": (["hr"], CENTRAL),
    "ro": (["ro"], [("cp1250", "windows-1250")]),
    "el": (["el"], [("cp1253", "windows-1253"), ("iso8859_7", "ISO-8859-7")]),
    "tr": (["tr"], [("cp1254", "windows-1254")]),
    "he": (["he"], [("cp1255", "windows-1255")]),
    "ar": (["ar"], [("cp1256", "windows-1256")]),
    "fa": (["fa"], [("cp1256", "windows-1256")]),
    "lt": (["lt"], BALTIC),
    "lv": (["lv"], BALTIC),
    "et": (["et"], [("cp1257", "windows-1257"), ("iso8859_13", "ISO-8859-13")]),
    "vi": (["vi"], [("cp1258", "windows-1258")]),
    "th": (["th"], [("cp874", "windows-874")]),
}

LENGTHS = [30, 100, 300, 1000, 5000]
# Per language, encoding and length; half Markdown. QUILLMERE_CORPUS_PER_BUCKET
# raises it for a finer measure (12 samples resolve a cell only to ~8%).
SAMPLES_PER_BUCKET = int(os.environ.get("QUILLMERE_CORPUS_PER_BUCKET", "12"))


def read_mo(path):
    """Every translated string of a compiled message catalog."""
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 28:
        return []
    magic = struct.unpack("<I", data[:4])[0]
    order = "<" if magic == 0x950412DE else ">"
    _, count, _, table = struct.unpack(order + "4I", data[4:20])
    out = []
    for i in range(count):
        length, offset = struct.unpack(order + "2I", data[table + 8 * i: table + 8 * i + 8])
        raw = data[offset: offset + length]
        if not raw or raw.startswith(b"Project-Id-Version"):
            continue
        for part in raw.split(b"\0"):
            try:
                text = part.decode("utf-8")
            except UnicodeDecodeError:
                continue
            text = text.strip()
            if text and "\ufffd" not in text:
                out.append(text)
    return out


def messages(folders, domains):
    seen = set()
    out = []
    for folder in folders:
        base = os.path.join(LOCALE_DIR, folder, "LC_MESSAGES")
        if not os.path.isdir(base):
            continue
        for domain in domains(base):
            path = os.path.join(base, domain + ".mo")
            if not os.path.exists(path):
                continue
            for text in read_mo(path):
                if text not in seen:
                    seen.add(text)
                    out.append(text)
    return out


def corpus_domains(_base):
    return CORPUS_DOMAINS


def model_domains(base):
    names = sorted(n[:-3] for n in os.listdir(base) if n.endswith(".mo"))
    return [n for n in names
            if n not in CORPUS_DOMAINS and not n.startswith(MODEL_EXCLUDED_PREFIXES)]


def legacy_form(text, codec):
    """The text as a legacy encoding holds it: windows-1258 keeps tone marks
    apart from the letters, so a decoder gives them back decomposed."""
    if codec != "cp1258":
        return text
    out = []
    for ch in unicodedata.normalize("NFD", text):
        if out and unicodedata.combining(ch):
            composed = unicodedata.normalize("NFC", out[-1] + ch)
            if len(composed) == 1:
                try:
                    composed.encode(codec)
                    out[-1] = composed
                    continue
                except UnicodeEncodeError:
                    pass
        out.append(ch)
    return "".join(out)


def encodable(text, codec):
    text = legacy_form(text, codec)
    try:
        return text, text.encode(codec)
    except UnicodeEncodeError:
        return None


def is_utf8(data):
    try:
        data.decode("utf-8")
        return True
    except UnicodeDecodeError:
        return False


def markdown_sample(parts, rng):
    """Wraps translated strings in the things a Markdown note is made of."""
    out = []
    kinds = ["heading", "paragraph", "list", "link", "code", "quote"]
    for i, part in enumerate(parts):
        kind = "heading" if i == 0 else rng.choice(kinds)
        if kind == "heading":
            out.append("#" * rng.randint(1, 3) + " " + part + "\n\n")
        elif kind == "list":
            out.append("- " + part + "\n")
        elif kind == "link":
            out.append("* [" + part + "](https://example.org/doc/%d.html)\n" % rng.randint(1, 99))
        elif kind == "code":
            out.append("```sh\n$ tool --option=%d\n```\n\n" % rng.randint(1, 9) + part + "\n\n")
        elif kind == "quote":
            out.append("> " + part + "\n\n")
        else:
            out.append(part + "\n\n")
    return "".join(out)


def build_sample(pool, codec, target, markdown, rng):
    """About `target` encoded bytes of consecutive messages, cut at a
    character boundary."""
    start = rng.randrange(len(pool))
    parts = []
    size = 0
    i = start
    while size < target and len(parts) < 400:
        parts.append(pool[i % len(pool)][0])
        size += len(pool[i % len(pool)][1]) + 2
        i += 1
    text = markdown_sample(parts, rng) if markdown else "\n".join(parts)
    data = text.encode(codec)
    if len(data) > target:
        # Cut on a character boundary: shorten the text, not the bytes.
        lo, hi = 1, len(text)
        while lo < hi:
            mid = (lo + hi + 1) // 2
            if len(text[:mid].encode(codec)) <= target:
                lo = mid
            else:
                hi = mid - 1
        text = text[:lo]
        data = text.encode(codec)
    return text, data


def build_corpus(out_path):
    rng = random.Random(20240611)
    count = 0
    with open(out_path, "w", encoding="utf-8") as out:
        for language in sorted(LANGUAGES):
            folders, encodings = LANGUAGES[language]
            texts = messages(folders, corpus_domains)
            if not texts:
                continue
            for codec, name in encodings:
                pool = []
                for t in texts:
                    e = encodable(t, codec)
                    if e:
                        pool.append(e)
                if len(pool) < 20:
                    continue
                rng.shuffle(pool)
                for target in LENGTHS:
                    made = 0
                    attempts = 0
                    while made < SAMPLES_PER_BUCKET and attempts < SAMPLES_PER_BUCKET * 20:
                        attempts += 1
                        markdown = made % 2 == 1
                        text, data = build_sample(pool, codec, target, markdown, rng)
                        if is_utf8(data):
                            continue
                        out.write(json.dumps({
                            "encoding": name, "language": language, "length": target,
                            "markdown": markdown, "text": text, "hex": data.hex(),
                        }, ensure_ascii=False) + "\n")
                        made += 1
                        count += 1
        damaged = write_damaged(out)
    print("wrote %d samples and %d damaged samples to %s" % (count, damaged, out_path))


# Damaged samples: UTF-8 text in these languages, and the double-byte
# encodings; per language, encoding, length, fault and place.
DAMAGED_UTF8_LANGUAGES = [
    "zh_CN", "zh_TW", "ja", "ko", "ru", "uk", "bg", "el", "he", "ar", "th",
    "vi", "fr", "de", "es", "pt", "pl", "cs", "hu", "tr", "lt", "ro",
]
DAMAGED_DOUBLE_BYTE = [("zh_CN", "gbk", "GBK"), ("zh_CN", "gb18030", "gb18030"),
                       ("zh_TW", "big5", "Big5"), ("ja", "shift_jis", "Shift_JIS"),
                       ("ja", "euc_jp", "EUC-JP"), ("ko", "euc_kr", "EUC-KR")]
DAMAGE_KINDS = ["cut", "stray", "trail"]
DAMAGE_PLACES = {"start": (0.0, 0.2), "middle": (0.4, 0.6), "end": (0.8, 1.0)}
UTF8_DAMAGED_PER_CELL = max(1, SAMPLES_PER_BUCKET // 12)
DOUBLE_BYTE_DAMAGED_PER_CELL = 4 * UTF8_DAMAGED_PER_CELL
# What a bad trail byte is replaced by: ASCII that no double-byte encoding
# takes as a trail, and no digit (gb18030 reads those as four-byte forms).
BAD_TRAILS = b" !,.:;()-?"


def damage(text, codec, kind, place, rng):
    """`text` encoded with one fault of `kind` at `place`, and the text a
    decoder should give back; None when the text has no spot for it."""
    pieces = [ch.encode(codec) for ch in text]
    lo, hi = DAMAGE_PLACES[place]
    n = len(pieces)

    def spots(fits):
        every = [i for i in range(n) if fits(i)]
        near = [i for i in every if lo * n <= i <= hi * n]
        return near or every

    def followed_by_low_ascii(i):
        # In a double-byte encoding only a byte below 0x40 after a lost or
        # bad trail keeps the fault to one character.
        return codec == "utf-8" or (i + 1 < n and pieces[i + 1][0] < 0x40)

    multi = lambda i: len(pieces[i]) > 1
    if kind == "cut" and place == "end":
        # An interrupted copy: the file ends inside a character.
        candidates = spots(multi)
        if not candidates:
            return None
        i = max(candidates)
        return b"".join(pieces[:i]) + pieces[i][:-1], text[:i] + "\ufffd"
    if kind == "cut":
        candidates = spots(lambda i: multi(i) and followed_by_low_ascii(i))
        if not candidates:
            return None
        i = rng.choice(candidates)
        return (b"".join(pieces[:i]) + pieces[i][:-1] + b"".join(pieces[i + 1:]),
                text[:i] + "\ufffd" + text[i + 1:])
    if kind == "trail":
        candidates = spots(multi)
        if not candidates:
            return None
        i = rng.choice(candidates)
        bad = bytes([rng.choice(BAD_TRAILS)])
        return (b"".join(pieces[:i]) + pieces[i][:-1] + bad + b"".join(pieces[i + 1:]),
                text[:i] + "\ufffd" + bad.decode("ascii") + text[i + 1:])
    # A stray byte: the lead byte of a character of the text, put before a
    # character that cannot complete it.
    leads = [p[0] for p in pieces if len(p) > 1]
    candidates = spots(lambda i: pieces[i][0] < (0x80 if codec == "utf-8" else 0x40)
                       or (codec == "utf-8" and multi(i)))
    if not leads or not candidates:
        return None
    i = rng.choice(candidates)
    stray = bytes([rng.choice(leads)])
    return (b"".join(pieces[:i]) + stray + b"".join(pieces[i:]),
            text[:i] + "\ufffd" + text[i:])


def damaged_cells():
    """(language, Python codec, WHATWG name, samples per cell)."""
    for language in DAMAGED_UTF8_LANGUAGES:
        yield language, "utf-8", "UTF-8", UTF8_DAMAGED_PER_CELL
    for language, codec, name in DAMAGED_DOUBLE_BYTE:
        yield language, codec, name, DOUBLE_BYTE_DAMAGED_PER_CELL


def write_damaged(out):
    # A generator of its own, so the clean samples stay as they were.
    rng = random.Random(20261216)
    count = 0
    for language, codec, name, per_cell in damaged_cells():
        folders = LANGUAGES[language][0]
        pool = [e for e in (encodable(t, codec) for t in messages(folders, corpus_domains)) if e]
        # Text with no character beyond ASCII has no fault to show.
        pool = [e for e in pool if len(e[1]) > len(e[0])]
        if len(pool) < 20:
            continue
        rng.shuffle(pool)
        for target in LENGTHS:
            for kind in DAMAGE_KINDS:
                for place in DAMAGE_PLACES:
                    made = attempts = 0
                    while made < per_cell and attempts < per_cell * 20:
                        attempts += 1
                        markdown = made % 2 == 1
                        text, _ = build_sample(pool, codec, target, markdown, rng)
                        damaged = damage(text, codec, kind, place, rng)
                        if damaged is None:
                            continue
                        data, want = damaged
                        out.write(json.dumps({
                            "encoding": name, "language": language, "length": target,
                            "markdown": markdown, "text": text, "hex": data.hex(),
                            "damage": kind + "@" + place, "want": want,
                        }, ensure_ascii=False) + "\n")
                        made += 1
                        count += 1
    return count


# Model: per language, the cost (-log probability, in tenths of a nat) of
# each frequent character; ASCII counts as one class.
ROMANIAN_LEGACY = str.maketrans("șțȘȚ", "şţŞŢ")
MODEL_TOP = {"zh_CN": 2500, "zh_TW": 2500, "ja": 2000, "ko": 1500}
MODEL_TOP_DEFAULT = 120
MODEL_ENCODINGS = {
    "zh_CN": ["kGbk", "kGb18030"], "zh_TW": ["kBig5"],
    "ja": ["kShiftJis", "kEucJp", "kIso2022Jp"], "ko": ["kEucKr"],
}
CYRILLIC_ENUMS = ["kWindows1251", "kKoi8U", "kIbm866", "kIso8859_5", "kXMacCyrillic"]
WESTERN_ENUMS = ["kWindows1252", "kIso8859_15", "kMacintosh"]
CENTRAL_ENUMS = ["kWindows1250", "kIso8859_2"]
BALTIC_ENUMS = ["kWindows1257", "kIso8859_13", "kIso8859_4"]
for _l in ["ru", "uk", "bg", "be", "sr", "mk"]:
    MODEL_ENCODINGS[_l] = CYRILLIC_ENUMS
for _l in ["fr", "de", "es", "it", "pt", "nl", "sv", "da", "nb", "fi", "ca"]:
    MODEL_ENCODINGS[_l] = WESTERN_ENUMS
for _l in ["pl", "cs", "sk", "hu", "sl", "hr"]:
    MODEL_ENCODINGS[_l] = CENTRAL_ENUMS
MODEL_ENCODINGS["ro"] = CENTRAL_ENUMS
MODEL_ENCODINGS["el"] = ["kWindows1253", "kIso8859_7"]
MODEL_ENCODINGS["tr"] = ["kWindows1254"]
MODEL_ENCODINGS["he"] = ["kWindows1255", "kIso8859_8", "kIso8859_8I"]
MODEL_ENCODINGS["ar"] = ["kWindows1256", "kIso8859_6"]
MODEL_ENCODINGS["fa"] = ["kWindows1256"]
for _l in ["lt", "lv", "et"]:
    MODEL_ENCODINGS[_l] = BALTIC_ENUMS
MODEL_ENCODINGS["vi"] = ["kWindows1258"]
MODEL_ENCODINGS["th"] = ["kWindows874"]

# Letter pairs: adjacent characters where one is a letter of no ASCII
# script; ASCII letters count as one class, written "a", and a word's edge
# as another, written " ". Ideographic scripts have too many pairs to list
# and are left without.
PAIR_LANGUAGES_SKIPPED = {"zh_CN", "zh_TW", "ja", "ko"}
PAIR_TOP = 1200
ASCII_LETTER = "a"
WORD_EDGE = " "


def pair_token(ch):
    """The class a character stands for in a pair. Must match the
    detector's reading of pairs."""
    code = ord(ch)
    if code < 0x80:
        return ASCII_LETTER if ch.isalpha() else WORD_EDGE
    if code == 0xA0 or 0x2000 <= code <= 0x200F or code == 0x202F or code == 0x3000:
        return WORD_EDGE
    return ch


def letter_pairs(text):
    previous = WORD_EDGE
    for ch in text + WORD_EDGE:
        token = pair_token(ch)
        if previous not in (ASCII_LETTER, WORD_EDGE) or token not in (ASCII_LETTER, WORD_EDGE):
            yield previous + token
        previous = token


def c_string(chars):
    """`chars` as C string literal lines, 30 characters each."""
    out = []
    for i in range(0, len(chars), 30):
        out.append("\n    \"" + "".join(
            "".join("\\x%02x\"\"" % b for b in ch.encode("utf-8"))
            if ch in "\\\"" or not ch.isprintable() else ch
            for ch in chars[i:i + 30]) + "\"")
    return "".join(out)


def build_model(out_path):
    profiles = []
    for language in sorted(MODEL_ENCODINGS):
        folders = LANGUAGES[language][0]
        codec = "cp1258" if language == "vi" else None
        counts = collections.Counter()
        pair_counts = collections.Counter()
        for text in messages(folders, model_domains):
            if codec:
                text = legacy_form(text, codec)
            if language == "ro":
                # Legacy Romanian text has the cedilla forms.
                text = text.translate(ROMANIAN_LEGACY)
            for ch in text:
                counts["ascii" if ord(ch) < 0x80 else ch] += 1
            if language not in PAIR_LANGUAGES_SKIPPED:
                pair_counts.update(letter_pairs(text))
        total = sum(counts.values())
        if total < 2000:
            continue
        ascii_cost = round(-10 * math.log(counts["ascii"] / total))
        top = [(ch, n) for ch, n in counts.most_common() if ch != "ascii" and n >= 2]
        top = top[:MODEL_TOP.get(language, MODEL_TOP_DEFAULT)]
        chars = "".join(ch for ch, _ in top)
        costs = [min(250, round(-10 * math.log(n / total))) for _, n in top]
        unseen = min(250, round(-10 * math.log(0.5 / total)) if top else 200)
        # Pair costs share the characters' scale; listed most frequent
        # first, so the costs rise and are written as runs.
        top_pairs = [(p, n) for p, n in pair_counts.most_common(PAIR_TOP) if n >= 2]
        pairs = "".join(p for p, _ in top_pairs)
        runs = []
        for _, n in top_pairs:
            cost = min(250, round(-10 * math.log(n / total)))
            if runs and runs[-1][0] == cost:
                runs[-1][1] += 1
            else:
                runs.append([cost, 1])
        profiles.append((language, chars, costs, ascii_cost, unseen, (pairs, runs)))
    with open(out_path, "w", encoding="utf-8") as out:
        out.write("// Generated by scripts/build_detection_corpus.py model; do not edit.\n")
        out.write("// Character costs of each language, from Debian's translations.\n")
        out.write("#include \"encoding/detect_language_tables.h\"\n\n")
        out.write("namespace quillmere::encoding {\n\nnamespace {\n\n")
        for language, chars, costs, _, _, pairs in profiles:
            ident = language.replace("_", "")
            out.write("constexpr Encoding k%sEncodings[] = {%s};\n" % (
                ident, ", ".join("Encoding::" + e for e in MODEL_ENCODINGS[language])))
            out.write("constexpr unsigned char k%sCosts[] = {" % ident)
            for i, c in enumerate(costs):
                out.write(("\n    " if i % 20 == 0 else " ") + "%d," % c)
            out.write("\n};\n")
            out.write("constexpr char k%sChars[] =" % ident)
            out.write(c_string(chars))
            out.write(";\n")
            pair_chars, runs = pairs
            out.write("constexpr char k%sPairs[] =" % ident)
            out.write(c_string(pair_chars) if pair_chars else "\n    \"\"")
            out.write(";\n")
            out.write("constexpr PairCostRun k%sPairCosts[] = {" % ident)
            for i, (cost, count) in enumerate(runs):
                out.write(("\n    " if i % 8 == 0 else " ") + "{%d, %d}," % (cost, count))
            out.write("\n};\n\n" if runs else "{0, 0}};\n\n")
        out.write("constexpr LanguageTable kTables[] = {\n")
        for language, chars, costs, ascii_cost, unseen, _ in profiles:
            ident = language.replace("_", "")
            out.write("    {\"%s\", k%sEncodings, k%sChars, k%sCosts, %d, %d, k%sPairs, k%sPairCosts},\n" % (
                language, ident, ident, ident, ascii_cost, unseen, ident, ident))
        out.write("};\n\n}  // namespace\n\n")
        out.write("std::span<const LanguageTable> language_tables() { return kTables; }\n\n")
        out.write("}  // namespace quillmere::encoding\n")
    print("wrote %d language tables to %s" % (len(profiles), out_path))


def main(argv):
    if len(argv) != 3 or argv[1] not in ("corpus", "model"):
        sys.stderr.write(__doc__)
        return 2
    if argv[1] == "corpus":
        build_corpus(argv[2])
    else:
        build_model(argv[2])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
