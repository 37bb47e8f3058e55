/*
 * Turns the bytes of a web response into UTF-8 text. The path has three steps: charset_label takes
 * the label out of the content type, encoding_for_label maps it to an encoding's name, and
 * decode_text picks the decoder by that name. UTF-8, UTF-16, windows-1252 and x-user-defined are
 * decoded here, and the other encodings go through iconv. Nothing in this path reports an error: a
 * missing or unknown label leads to UTF-8, and malformed input becomes U+FFFD. The encoding names
 * are compared exactly, so the tables and decode_text must spell them alike.
 */
#include "fandom/web_text.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <utility>

namespace kestrune::fandom {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Form feed is not in this set, unlike the one that encoding_for_label strips.
bool is_http_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool is_token_char(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    // These are the punctuation characters that HTTP permits in a token. Space, quotes, '/', ';'
    // and '=' are not among them, which is what lets them act as separators.
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// The test for emptiness is needed because all_of is true for an empty range.
bool is_token(std::string_view s) { return !s.empty() && std::ranges::all_of(s, is_token_char); }

std::string_view trim_http_space(std::string_view s) {
    while (!s.empty() && is_http_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_http_space(s.back())) s.remove_suffix(1);
    return s;
}

std::string lower_ascii(std::string_view s) {
    // Only A to Z change, whatever the locale; bytes from 0x80 up stay as they are.
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The "charset" parameter of a MIME type as the MIME Sniffing Standard parses one.
std::optional<std::string> mime_charset(std::string_view input) {
    // Take "text/html; charset=Latin1": the slash is at 4 and the semicolon at 9, so the type is
    // "text" and the subtype "html". The loop then reads the name "charset" and returns "Latin1"
    // with its case kept, since encoding_for_label lowers it later.
    input = trim_http_space(input);
    const auto slash = input.find('/');
    // Without a valid type and subtype the whole value is refused, even if a charset parameter
    // follows.
    if (slash == std::string_view::npos || !is_token(input.substr(0, slash))) return std::nullopt;
    std::size_t pos = slash + 1;
    // find gives npos when there is no semicolon, and min turns that into the end of the input.
    // The same device is used for each search below.
    const auto semicolon = std::min(input.find(';', pos), input.size());
    std::string_view subtype = input.substr(pos, semicolon - pos);
    while (!subtype.empty() && is_http_space(subtype.back())) subtype.remove_suffix(1);
    if (!is_token(subtype)) return std::nullopt;
    pos = semicolon;
    // At the top of each round pos is at a ';' or at the end. Every branch below must restore
    // this, because the first step skips one character unseen.
    while (pos < input.size()) {
        ++pos;  // the ';'
        while (pos < input.size() && is_http_space(input[pos])) ++pos;
        // A name ends at '=' or ';', whichever comes first, so a parameter without a value cannot
        // swallow the next one.
        const auto name_end = std::min(input.find_first_of(";=", pos), input.size());
        const std::string name = lower_ascii(input.substr(pos, name_end - pos));
        pos = name_end;
        if (pos >= input.size()) break;
        // A name without '=' is passed over. pos stays on the ';' for the next round to skip.
        if (input[pos] == ';') continue;
        ++pos;  // the '='
        std::string value;
        if (pos < input.size() && input[pos] == '"') {
            ++pos;
            while (pos < input.size() && input[pos] != '"') {
                // A backslash is dropped and the character after it is taken literally, so an
                // escaped quote does not end the value. A backslash that is the last character of
                // the input is kept as it is.
                if (input[pos] == '\\' && pos + 1 < input.size()) ++pos;
                value += input[pos++];
            }
            // Whatever stands between the closing quote and the next ';' is ignored.
            pos = std::min(input.find(';', pos), input.size());
        } else {
            const auto end = std::min(input.find(';', pos), input.size());
            std::string_view raw = input.substr(pos, end - pos);
            while (!raw.empty() && is_http_space(raw.back())) raw.remove_suffix(1);
            value = std::string(raw);
            pos = end;
            // An empty unquoted value counts as no parameter, so a later charset can still be
            // found. A quoted empty value does not pass here and is returned as an empty label.
            if (value.empty()) continue;
        }
        // The first occurrence of a name wins.
        if (name == "charset" && is_token(name)) return value;
    }
    return std::nullopt;
}

// Labels must be written in lower case, because the search key is lowered before the comparison.
// The encoding must be a name that decode_text handles itself or finds in kIconvNames; otherwise
// the text would be read as UTF-8.
struct Label {
    std::string_view label;
    std::string_view encoding;
};

// The labels of the WHATWG Encoding Standard, with the name of the encoding each names.
constexpr Label kLabels[] = {
    {"unicode-1-1-utf-8", "UTF-8"},
    {"unicode11utf8", "UTF-8"},
    {"unicode20utf8", "UTF-8"},
    {"utf-8", "UTF-8"},
    {"utf8", "UTF-8"},
    {"x-unicode20utf8", "UTF-8"},
    {"866", "IBM866"},
    {"cp866", "IBM866"},
    {"csibm866", "IBM866"},
    {"ibm866", "IBM866"},
    {"csisolatin2", "ISO-8859-2"},
    {"iso-8859-2", "ISO-8859-2"},
    {"iso-ir-101", "ISO-8859-2"},
    {"iso8859-2", "ISO-8859-2"},
    {"iso88592", "ISO-8859-2"},
    {"iso_8859-2", "ISO-8859-2"},
    {"iso_8859-2:1987", "ISO-8859-2"},
    {"l2", "ISO-8859-2"},
    {"latin2", "ISO-8859-2"},
    {"csisolatin3", "ISO-8859-3"},
    {"iso-8859-3", "ISO-8859-3"},
    {"iso-ir-109", "ISO-8859-3"},
    {"iso8859-3", "ISO-8859-3"},
    {"iso88593", "ISO-8859-3"},
    {"iso_8859-3", "ISO-8859-3"},
    {"iso_8859-3:1988", "ISO-8859-3"},
    {"l3", "ISO-8859-3"},
    {"latin3", "ISO-8859-3"},
    {"csisolatin4", "ISO-8859-4"},
    {"iso-8859-4", "ISO-8859-4"},
    {"iso-ir-110", "ISO-8859-4"},
    {"iso8859-4", "ISO-8859-4"},
    {"iso88594", "ISO-8859-4"},
    {"iso_8859-4", "ISO-8859-4"},
    {"iso_8859-4:1988", "ISO-8859-4"},
    {"l4", "ISO-8859-4"},
    {"latin4", "ISO-8859-4"},
    {"csisolatincyrillic", "ISO-8859-5"},
    {"cyrillic", "ISO-8859-5"},
    {"iso-8859-5", "ISO-8859-5"},
    {"iso-ir-144", "ISO-8859-5"},
    {"iso8859-5", "ISO-8859-5"},
    {"iso88595", "ISO-8859-5"},
    {"iso_8859-5", "ISO-8859-5"},
    {"iso_8859-5:1988", "ISO-8859-5"},
    {"arabic", "ISO-8859-6"},
    {"asmo-708", "ISO-8859-6"},
    {"csiso88596e", "ISO-8859-6"},
    {"csiso88596i", "ISO-8859-6"},
    {"csisolatinarabic", "ISO-8859-6"},
    {"ecma-114", "ISO-8859-6"},
    {"iso-8859-6", "ISO-8859-6"},
    {"iso-8859-6-e", "ISO-8859-6"},
    {"iso-8859-6-i", "ISO-8859-6"},
    {"iso-ir-127", "ISO-8859-6"},
    {"iso8859-6", "ISO-8859-6"},
    {"iso88596", "ISO-8859-6"},
    {"iso_8859-6", "ISO-8859-6"},
    {"iso_8859-6:1987", "ISO-8859-6"},
    {"csisolatingreek", "ISO-8859-7"},
    {"ecma-118", "ISO-8859-7"},
    {"elot_928", "ISO-8859-7"},
    {"greek", "ISO-8859-7"},
    {"greek8", "ISO-8859-7"},
    {"iso-8859-7", "ISO-8859-7"},
    {"iso-ir-126", "ISO-8859-7"},
    {"iso8859-7", "ISO-8859-7"},
    {"iso88597", "ISO-8859-7"},
    {"iso_8859-7", "ISO-8859-7"},
    {"iso_8859-7:1987", "ISO-8859-7"},
    {"sun_eu_greek", "ISO-8859-7"},
    {"csiso88598e", "ISO-8859-8"},
    {"csisolatinhebrew", "ISO-8859-8"},
    {"hebrew", "ISO-8859-8"},
    {"iso-8859-8", "ISO-8859-8"},
    {"iso-8859-8-e", "ISO-8859-8"},
    {"iso-ir-138", "ISO-8859-8"},
    {"iso8859-8", "ISO-8859-8"},
    {"iso88598", "ISO-8859-8"},
    {"iso_8859-8", "ISO-8859-8"},
    {"iso_8859-8:1988", "ISO-8859-8"},
    {"visual", "ISO-8859-8"},
    {"csiso88598i", "ISO-8859-8-I"},
    {"iso-8859-8-i", "ISO-8859-8-I"},
    {"logical", "ISO-8859-8-I"},
    {"csisolatin6", "ISO-8859-10"},
    {"iso-8859-10", "ISO-8859-10"},
    {"iso-ir-157", "ISO-8859-10"},
    {"iso8859-10", "ISO-8859-10"},
    {"iso885910", "ISO-8859-10"},
    {"l6", "ISO-8859-10"},
    {"latin6", "ISO-8859-10"},
    {"iso-8859-13", "ISO-8859-13"},
    {"iso8859-13", "ISO-8859-13"},
    {"iso885913", "ISO-8859-13"},
    {"iso-8859-14", "ISO-8859-14"},
    {"iso8859-14", "ISO-8859-14"},
    {"iso885914", "ISO-8859-14"},
    {"csisolatin9", "ISO-8859-15"},
    {"iso-8859-15", "ISO-8859-15"},
    {"iso8859-15", "ISO-8859-15"},
    {"iso885915", "ISO-8859-15"},
    {"iso_8859-15", "ISO-8859-15"},
    {"l9", "ISO-8859-15"},
    {"iso-8859-16", "ISO-8859-16"},
    {"cskoi8r", "KOI8-R"},
    {"koi", "KOI8-R"},
    {"koi8", "KOI8-R"},
    {"koi8-r", "KOI8-R"},
    {"koi8_r", "KOI8-R"},
    {"koi8-ru", "KOI8-U"},
    {"koi8-u", "KOI8-U"},
    {"csmacintosh", "macintosh"},
    {"mac", "macintosh"},
    {"macintosh", "macintosh"},
    {"x-mac-roman", "macintosh"},
    {"dos-874", "windows-874"},
    {"iso-8859-11", "windows-874"},
    {"iso8859-11", "windows-874"},
    {"iso885911", "windows-874"},
    {"tis-620", "windows-874"},
    {"windows-874", "windows-874"},
    {"cp1250", "windows-1250"},
    {"windows-1250", "windows-1250"},
    {"x-cp1250", "windows-1250"},
    {"cp1251", "windows-1251"},
    {"windows-1251", "windows-1251"},
    {"x-cp1251", "windows-1251"},
    {"ansi_x3.4-1968", "windows-1252"},
    {"ascii", "windows-1252"},
    {"cp1252", "windows-1252"},
    {"cp819", "windows-1252"},
    {"csisolatin1", "windows-1252"},
    {"ibm819", "windows-1252"},
    {"iso-8859-1", "windows-1252"},
    {"iso-ir-100", "windows-1252"},
    {"iso8859-1", "windows-1252"},
    {"iso88591", "windows-1252"},
    {"iso_8859-1", "windows-1252"},
    {"iso_8859-1:1987", "windows-1252"},
    {"l1", "windows-1252"},
    {"latin1", "windows-1252"},
    {"us-ascii", "windows-1252"},
    {"windows-1252", "windows-1252"},
    {"x-cp1252", "windows-1252"},
    {"cp1253", "windows-1253"},
    {"windows-1253", "windows-1253"},
    {"x-cp1253", "windows-1253"},
    {"cp1254", "windows-1254"},
    {"csisolatin5", "windows-1254"},
    {"iso-8859-9", "windows-1254"},
    {"iso-ir-148", "windows-1254"},
    {"iso8859-9", "windows-1254"},
    {"iso88599", "windows-1254"},
    {"iso_8859-9", "windows-1254"},
    {"iso_8859-9:1989", "windows-1254"},
    {"l5", "windows-1254"},
    {"latin5", "windows-1254"},
    {"windows-1254", "windows-1254"},
    {"x-cp1254", "windows-1254"},
    {"cp1255", "windows-1255"},
    {"windows-1255", "windows-1255"},
    {"x-cp1255", "windows-1255"},
    {"cp1256", "windows-1256"},
    {"windows-1256", "windows-1256"},
    {"x-cp1256", "windows-1256"},
    {"cp1257", "windows-1257"},
    {"windows-1257", "windows-1257"},
    {"x-cp1257", "windows-1257"},
    {"cp1258", "windows-1258"},
    {"windows-1258", "windows-1258"},
    {"x-cp1258", "windows-1258"},
    {"x-mac-cyrillic", "x-mac-cyrillic"},
    {"x-mac-ukrainian", "x-mac-cyrillic"},
    {"chinese", "GBK"},
    {"csgb2312", "GBK"},
    {"csiso58gb231280", "GBK"},
    {"gb2312", "GBK"},
    {"gb_2312", "GBK"},
    {"gb_2312-80", "GBK"},
    {"gbk", "GBK"},
    {"iso-ir-58", "GBK"},
    {"x-gbk", "GBK"},
    {"gb18030", "gb18030"},
    {"big5", "Big5"},
    {"big5-hkscs", "Big5"},
    {"cn-big5", "Big5"},
    {"csbig5", "Big5"},
    {"x-x-big5", "Big5"},
    {"cseucpkdfmtjapanese", "EUC-JP"},
    {"euc-jp", "EUC-JP"},
    {"x-euc-jp", "EUC-JP"},
    {"csiso2022jp", "ISO-2022-JP"},
    {"iso-2022-jp", "ISO-2022-JP"},
    {"csshiftjis", "Shift_JIS"},
    {"ms932", "Shift_JIS"},
    {"ms_kanji", "Shift_JIS"},
    {"shift-jis", "Shift_JIS"},
    {"shift_jis", "Shift_JIS"},
    {"sjis", "Shift_JIS"},
    {"windows-31j", "Shift_JIS"},
    {"x-sjis", "Shift_JIS"},
    {"cseuckr", "EUC-KR"},
    {"csksc56011987", "EUC-KR"},
    {"euc-kr", "EUC-KR"},
    {"iso-ir-149", "EUC-KR"},
    {"korean", "EUC-KR"},
    {"ks_c_5601-1987", "EUC-KR"},
    {"ks_c_5601-1989", "EUC-KR"},
    {"ksc5601", "EUC-KR"},
    {"ksc_5601", "EUC-KR"},
    {"windows-949", "EUC-KR"},
    {"csiso2022kr", "replacement"},
    {"hz-gb-2312", "replacement"},
    {"iso-2022-cn", "replacement"},
    {"iso-2022-cn-ext", "replacement"},
    {"iso-2022-kr", "replacement"},
    {"replacement", "replacement"},
    {"unicodefffe", "UTF-16BE"},
    {"utf-16be", "UTF-16BE"},
    {"csunicode", "UTF-16LE"},
    {"iso-10646-ucs-2", "UTF-16LE"},
    {"ucs-2", "UTF-16LE"},
    {"unicode", "UTF-16LE"},
    {"unicodefeff", "UTF-16LE"},
    {"utf-16", "UTF-16LE"},
    {"utf-16le", "UTF-16LE"},
    {"x-user-defined", "x-user-defined"},
};

// The converter that serves each encoding of the standard that we do not decode ourselves.
constexpr std::pair<std::string_view, const char*> kIconvNames[] = {
    {"IBM866", "IBM866"},
    {"ISO-8859-2", "ISO-8859-2"},
    {"ISO-8859-3", "ISO-8859-3"},
    {"ISO-8859-4", "ISO-8859-4"},
    {"ISO-8859-5", "ISO-8859-5"},
    {"ISO-8859-6", "ISO-8859-6"},
    {"ISO-8859-7", "ISO-8859-7"},
    {"ISO-8859-8", "ISO-8859-8"},
    {"ISO-8859-8-I", "ISO-8859-8"},
    {"ISO-8859-10", "ISO-8859-10"},
    {"ISO-8859-13", "ISO-8859-13"},
    {"ISO-8859-14", "ISO-8859-14"},
    {"ISO-8859-15", "ISO-8859-15"},
    {"ISO-8859-16", "ISO-8859-16"},
    {"KOI8-R", "KOI8-R"},
    {"KOI8-U", "KOI8-U"},
    {"macintosh", "MACINTOSH"},
    {"windows-874", "CP874"},
    {"windows-1250", "CP1250"},
    {"windows-1251", "CP1251"},
    {"windows-1253", "CP1253"},
    {"windows-1254", "CP1254"},
    {"windows-1255", "CP1255"},
    {"windows-1256", "CP1256"},
    {"windows-1257", "CP1257"},
    {"windows-1258", "CP1258"},
    {"x-mac-cyrillic", "MAC-CYRILLIC"},
    // The standard's GBK decoder is its gb18030 decoder; its Big5 is Big5-HKSCS, its
    // Shift_JIS is Windows-31J and its EUC-KR is Windows-949.
    {"GBK", "GB18030"},
    {"gb18030", "GB18030"},
    {"Big5", "BIG5-HKSCS"},
    {"EUC-JP", "EUC-JP"},
    {"ISO-2022-JP", "ISO-2022-JP"},
    {"Shift_JIS", "CP932"},
    {"EUC-KR", "CP949"},
};

// Writes one code point as one to four bytes. The value must be at most 0x10FFFF and no surrogate,
// which is not tested here; the decoders replace such input before they call this.
void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // For example, U+20AC gives 0xE0 | 2, 0x80 | 2 and 0x80 | 0x2C, that is E2 82 AC.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The standard's UTF-8 decoder: each maximal ill-formed subpart becomes one U+FFFD.
std::string decode_utf8(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    std::size_t i = 0;
    while (i < in.size()) {
        const auto b = static_cast<unsigned char>(in[i]);
        if (b < 0x80) {
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        int needed = 0;
        // The range allowed for the next continuation byte. Some lead bytes narrow it for the
        // first one only.
        unsigned char lower = 0x80, upper = 0xBF;
        std::uint32_t cp = 0;
        // C0 and C1 could only begin overlong forms of ASCII, so two-byte leads start at C2.
        if (b >= 0xC2 && b <= 0xDF) {
            needed = 1, cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            // After E0 a byte below A0 would make an overlong form, and after ED one above 9F
            // would make a surrogate.
            if (b == 0xE0) lower = 0xA0;
            if (b == 0xED) upper = 0x9F;
            needed = 2, cp = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            // After F0 a byte below 90 would be overlong, and after F4 one above 8F would pass
            // U+10FFFF.
            if (b == 0xF0) lower = 0x90;
            if (b == 0xF4) upper = 0x8F;
            needed = 3, cp = b & 0x07;
        } else {
            // Reached by stray continuation bytes, C0, C1 and F5 to FF. Each costs exactly one
            // byte and gives one U+FFFD.
            out += kReplacement;
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        int seen = 0;
        for (; seen < needed && j < in.size(); ++seen, ++j) {
            const auto c = static_cast<unsigned char>(in[j]);
            if (c < lower || c > upper) break;
            // The narrowed range applied to the first continuation byte alone; the following ones
            // may be anything from 80 to BF.
            lower = 0x80, upper = 0xBF;
            cp = (cp << 6) | (c & 0x3F);
        }
        if (seen == needed)
            append_utf8(out, cp);
        else
            out += kReplacement;  // the bytes read so far; the offending one is read again
        // j is at least i + 1, so the loop always advances. For E2 82 41 it stops at 41: E2 82
        // becomes one U+FFFD and the 41 is then read as "A". For ED A0 80 the A0 is refused at
        // once, and the three bytes give three U+FFFD.
        i = j;
    }
    return out;
}

std::string decode_utf16(std::string_view in, bool big_endian) {
    std::string out;
    out.reserve(in.size());
    // Holds a high surrogate until the next unit shows whether it has its partner.
    std::optional<std::uint32_t> lead;
    std::size_t i = 0;
    // Only whole pairs of bytes are taken; an odd last byte is left for the check after the loop.
    for (; i + 1 < in.size(); i += 2) {
        const auto b0 = static_cast<unsigned char>(in[i]), b1 = static_cast<unsigned char>(in[i + 1]);
        const std::uint32_t unit = big_endian ? (b0 << 8 | b1) : (b1 << 8 | b0);
        if (lead) {
            const std::uint32_t first = *lead;
            lead.reset();
            if (unit >= 0xDC00 && unit <= 0xDFFF) {
                // For D83D DE00 this is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                append_utf8(out, 0x10000 + ((first - 0xD800) << 10) + (unit - 0xDC00));
                continue;
            }
            // The lone high surrogate is replaced, but the present unit is not consumed with it.
            // It goes on to the tests below and may itself start a new pair.
            out += kReplacement;
        }
        if (unit >= 0xD800 && unit <= 0xDBFF)
            lead = unit;
        else if (unit >= 0xDC00 && unit <= 0xDFFF)
            out += kReplacement;
        else
            append_utf8(out, unit);
    }
    // A waiting high surrogate and an odd last byte together give one U+FFFD, not two.
    if (lead || i < in.size()) out += kReplacement;
    return out;
}

// windows-1252 beyond ASCII, 0x80 to 0x9F (the rest is Latin-1); the standard fills the
// five unassigned bytes with the C1 controls of the same value.
constexpr std::array<std::uint16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::string decode_windows_1252(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    for (char c : in) {
        const auto b = static_cast<unsigned char>(c);
        // Byte 0x80 takes the first table entry, U+20AC. Byte 0xE9 lies outside the table and is
        // its own code point, U+00E9, written as C3 A9.
        append_utf8(out, b >= 0x80 && b <= 0x9F ? kWindows1252High[b - 0x80] : b);
    }
    return out;
}

std::string decode_x_user_defined(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    for (char c : in) {
        const auto b = static_cast<unsigned char>(c);
        // Bytes 0x80 to 0xFF land on U+F780 to U+F7FF in the private use area, so each byte can be
        // told from the result.
        append_utf8(out, b < 0x80 ? b : 0xF780 + b - 0x80);
    }
    return out;
}

std::string decode_with_iconv(std::string_view in, const char* name) {
    iconv_t cd = iconv_open("UTF-8", name);
    if (cd == reinterpret_cast<iconv_t>(-1)) return decode_utf8(in);  // no converter: read as UTF-8
    std::string out;
    std::array<char, 16384> buffer;
    // iconv takes a pointer to non-const input by its signature, though it only reads the bytes.
    // It moves src and src_left forward as it converts.
    auto* src = const_cast<char*>(in.data());
    std::size_t src_left = in.size();
    for (;;) {
        // The output window is reset in each round, since the previous round's bytes have already
        // been appended.
        char* dst = buffer.data();
        std::size_t dst_left = buffer.size();
        const std::size_t rc =
            src_left == 0 ? iconv(cd, nullptr, nullptr, &dst, &dst_left) : iconv(cd, &src, &src_left, &dst, &dst_left);
        // Done before the result is looked at: a call that stops at a bad sequence or a full
        // buffer has already converted the text in front of it.
        out.append(buffer.data(), buffer.size() - dst_left);
        if (rc != static_cast<std::size_t>(-1)) {
            if (src_left == 0) break;
            continue;
        }
        // The buffer is full but the input is sound, so the next round goes on from where src now
        // stands.
        if (errno == E2BIG) continue;
        // A malformed or unmapped sequence (EILSEQ) or a truncated one at the end (EINVAL).
        out += kReplacement;
        // An incomplete sequence at the end gets one U+FFFD for all its bytes. A bad byte that is
        // also the last one leaves nothing to go on with.
        if (errno == EINVAL || src_left <= 1) break;
        // Only one byte is skipped, so the bytes after it get a fresh chance to form a character.
        // At least one byte remains, because the case of one or none has just left the loop.
        ++src, --src_left;
    }
    iconv_close(cd);
    return out;
}

}  // namespace

std::string charset_label(std::optional<std::string_view> content_type) {
    constexpr std::string_view kDefault = "utf-8";
    if (!content_type) return std::string(kDefault);
    // Tab and 0x20 to 0x7E are accepted. A single other byte discards the whole header value, even
    // where its charset parameter is readable.
    const bool visible = std::ranges::all_of(*content_type, [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return c == '\t' || (u >= 0x20 && u <= 0x7E);
    });
    if (!visible) return std::string(kDefault);
    // The label is returned as written and may be unknown or empty; encoding_for_label settles
    // both.
    return mime_charset(*content_type).value_or(std::string(kDefault));
}

std::string_view encoding_for_label(std::string_view label) {
    // The standard strips ASCII white space: tab, line feed, form feed, carriage return, space.
    constexpr std::string_view kSpace = "\t\n\f\r ";
    const auto first = label.find_first_not_of(kSpace);
    // An empty label or one of white space alone ends here, so the search for the last character
    // below cannot fail.
    if (first == std::string_view::npos) return "UTF-8";
    // For " Latin1 " the first character is at 1 and the last at 6, which gives a length of 6 - 1
    // + 1 = 6.
    label = label.substr(first, label.find_last_not_of(kSpace) - first + 1);
    const std::string key = lower_ascii(label);
    // The comparison is for the whole label, so "latin1" is found while "latin-1" is not and falls
    // through to UTF-8. The view returned points to a string literal and outlives the argument.
    for (const Label& entry : kLabels)
        if (entry.label == key) return entry.encoding;
    return "UTF-8";
}

std::string decode_text(std::string_view bytes, std::string_view encoding) {
    // A byte order mark outranks the encoding passed in and is not part of the result. For
    // example, FF FE 41 00 gives "A" even when the header named windows-1252.
    if (bytes.starts_with("\xEF\xBB\xBF")) return decode_utf8(bytes.substr(3));
    if (bytes.starts_with("\xFF\xFE")) return decode_utf16(bytes.substr(2), false);
    if (bytes.starts_with("\xFE\xFF")) return decode_utf16(bytes.substr(2), true);
    if (encoding == "UTF-8") return decode_utf8(bytes);
    if (encoding == "UTF-16LE") return decode_utf16(bytes, false);
    if (encoding == "UTF-16BE") return decode_utf16(bytes, true);
    if (encoding == "windows-1252") return decode_windows_1252(bytes);
    if (encoding == "x-user-defined") return decode_x_user_defined(bytes);
    // Such content is not decoded at all: any input that is not empty becomes one single U+FFFD,
    // however long it is.
    if (encoding == "replacement") return bytes.empty() ? std::string() : std::string(kReplacement);
    // Each remaining encoding that kLabels can name has an entry here. The last return serves a
    // caller that passes some other name.
    for (const auto& [name, iconv_name] : kIconvNames)
        if (name == encoding) return decode_with_iconv(bytes, iconv_name);
    return decode_utf8(bytes);
}

}  // namespace kestrune::fandom
