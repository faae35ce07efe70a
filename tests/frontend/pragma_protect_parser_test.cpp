// The IEEE 1735 envelope reader: the canonical envelope with its offsets, the directive forms
// it recognises or ignores, payload handling, key-block bookkeeping, and the two structural
// errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/pragma_protect_parser.hpp"

namespace korvel::frontend {
namespace {

using Bytes = std::vector<std::uint8_t>;

// "AQID" is the bytes 1 2 3, "BAUG" the bytes 4 5 6.
const std::string kCanonical =
    "`pragma protect version = 2\n"
    "`pragma protect encrypt_agent = \"korvel-protect\"\n"
    "`pragma protect key_keyowner = \"Halvoren\"\n"
    "`pragma protect key_keyname = \"k1\"\n"
    "`pragma protect key_method = rsa\n"
    "`pragma protect key_block\n"
    "AQID\n"
    "`pragma protect key_keyowner = \"Other\"\n"
    "`pragma protect key_keyname = \"k2\"\n"
    "`pragma protect key_method = rsa\n"
    "`pragma protect key_block\n"
    "BAUG\n"
    "`pragma protect data_method = \"aes-256-gcm\"\n"
    "`pragma protect iv = \"000102030405060708090a0b\"\n"
    "`pragma protect begin_protected\n"
    "`pragma protect data_block\n"
    "BAUG\n"
    "`pragma protect auth_tag = \"00112233445566778899aabbccddeeff\"\n"
    "`pragma protect end_protected\n";

// Plain text on both sides makes the offsets meaningful: with nothing before the envelope, a
// begin_offset stuck at 0 would pass unnoticed.
TEST(PragmaProtectParser, CanonicalEnvelopeBetweenPlainText) {
    const std::string before = "module plain; endmodule\n";
    const std::string after = "// after\n";
    const auto parsed = parse_pragma_protect(before + kCanonical + after, "ip.svp");
    ASSERT_TRUE(parsed.errors.empty());
    ASSERT_EQ(parsed.envelopes.size(), 1u);
    const ProtectedEnvelope& e = parsed.envelopes[0];
    EXPECT_EQ(e.version, 2);
    EXPECT_EQ(e.data_method, "aes-256-gcm");
    ASSERT_EQ(e.key_blocks.size(), 2u);
    EXPECT_EQ(e.key_blocks[0].key_owner, "Halvoren");
    EXPECT_EQ(e.key_blocks[0].key_name, "k1");
    EXPECT_EQ(e.key_blocks[0].key_method, "rsa");
    // key_block carries no key name, so its payload belongs to the block opened by the preceding
    // key_keyowner line. AQID therefore lands in block 0 and the first BAUG in block 1.
    EXPECT_EQ(e.key_blocks[0].encrypted_session_key, (Bytes{1, 2, 3}));
    EXPECT_EQ(e.key_blocks[1].key_owner, "Other");
    EXPECT_EQ(e.key_blocks[1].encrypted_session_key, (Bytes{4, 5, 6}));
    // The iv is written in hex, not base64: the 24 digits give 12 bytes, one per pair, from 00 to
    // 0b.
    EXPECT_EQ(e.iv, (Bytes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(e.auth_tag.size(), 16u);
    EXPECT_EQ(e.auth_tag[15], 0xFF);
    EXPECT_EQ(e.data_block, (Bytes{4, 5, 6}));
    // The envelope begins at its version line, well before begin_protected, and ends just past the
    // newline of end_protected. The range from begin_offset up to but not including end_offset can
    // thus be cut out without leaving directive lines behind.
    EXPECT_EQ(e.begin_offset, before.size());
    EXPECT_EQ(e.end_offset, before.size() + kCanonical.size());
}

// Each text is a whole envelope; the check looks at what it yields.
TEST(PragmaProtectParser, DirectiveFormsAndPayloads) {
    // The cases that start with this prefix continue inside an open key block, so the text
    // appended directly after it is payload. It also has no blanks around the equals sign, which
    // covers that spelling of a directive.
    const std::string key = "`pragma protect key_keyowner=\"Halvoren\"\n`pragma protect key_block\n";
    struct Case {
        const char* what;
        std::string text;
        Bytes key;
        Bytes data;
    };
    // Payload text is gathered across lines and decoded as one piece. In the two-blanks case the
    // odd line does not close the key block, so AQID and BAUG join to AQIDBAUG and give 1 2 3 4 5
    // 6, with no data block. In the unknown-directive case the payload is closed, so the BAUG
    // after it belongs to nothing. In the last case, dropping the star, equals sign and
    // exclamation mark leaves AQID.
    const Case cases[] = {
        {"short prefix and a directive behind a comment",
         "`protect key_keyowner = \"Halvoren\"\n// `protect key_block\nAQID\n`protect data_block\nBAUG\n"
         "`protect end_protected\n",
         {1, 2, 3}, {4, 5, 6}},
        {"payload split over lines with blanks, tabs and CR",
         key + "  AQ\t\r\n\tID \r\n`pragma protect data_block\r\nBA\r\nUG\r\n`pragma protect end_protected\r\n",
         {1, 2, 3}, {4, 5, 6}},
        {"another pragma inside a data block is skipped",
         key + "AQID\n`pragma protect data_block\nBA\n`pragma once\nUG\n`pragma protect end_protected\n", {1, 2, 3},
         {4, 5, 6}},
        {"two blanks between pragma and protect: the line is ignored and the key payload goes on",
         key + "AQID\n`pragma  protect data_block\nBAUG\n`pragma protect end_protected\n", {1, 2, 3, 4, 5, 6}, {}},
        {"a second key_block discards the first payload",
         key + "AQID\n`pragma protect key_block\nBAUG\n`pragma protect end_protected\n", {4, 5, 6}, {}},
        {"a second data_block discards the first payload",
         key + "AQID\n`pragma protect data_block\nAQID\n`pragma protect data_block\nBAUG\n`pragma protect "
               "end_protected\n",
         {1, 2, 3}, {4, 5, 6}},
        {"an unknown directive ends the payload",
         key + "AQID\n`pragma protect comment = \"x\"\nBAUG\n`pragma protect end_protected\n", {1, 2, 3}, {}},
        {"characters outside the alphabet are dropped",
         key + "A*Q=I!D\n`pragma protect end_protected\n", {1, 2, 3}, {}},
    };
    for (const Case& c : cases) {
        const auto parsed = parse_pragma_protect(c.text, "f.sv");
        // The streamed message is evaluated only when the assertion fails, so errors[0] is read
        // only when there is an error to show.
        ASSERT_TRUE(parsed.errors.empty()) << c.what << ": " << parsed.errors[0];
        ASSERT_EQ(parsed.envelopes.size(), 1u) << c.what;
        const ProtectedEnvelope& e = parsed.envelopes[0];
        // Every case has a single key_keyowner line, and so a single key block. Repeating
        // key_block replaces the payload of that block instead of adding another.
        ASSERT_EQ(e.key_blocks.size(), 1u) << c.what;
        EXPECT_EQ(e.key_blocks[0].encrypted_session_key, c.key) << c.what;
        EXPECT_EQ(e.data_block, c.data) << c.what;
        // Each text ends with the line break of end_protected, so the end offset must cover that
        // break too, including the two-character CR LF form.
        EXPECT_EQ(e.end_offset, c.text.size()) << c.what;
    }
}

// A single envelope without payloads that runs through loose value syntax and the rules that tie
// names and methods to key blocks.
TEST(PragmaProtectParser, ValuesAndKeyBlockBookkeeping) {
    const std::string text =
        "`pragma protect versionX = 3\n"
        "`pragma protect key_keyname = \"carried\"\n"  // no owner yet: carried to the next block
        "`pragma protect key_method = \"other\"\n"
        "`pragma protect key_keyowner = \"Halvoren\"\n"
        "`pragma protect key_keyowner = \"Halvoren\"\n"
        "`pragma protect key_keyname = \"second\"\n"
        "`pragma protect ivory = \"ff\"\n"
        "`pragma protect iv = 00ff1\n"
        "`pragma protect auth_tag = \"0g\"\n"
        "`pragma protect data_method\n"  // no value: ignored
        "`pragma protect begin_protected\n"
        "`pragma protect end_protected";
    const auto parsed = parse_pragma_protect(text, "f.sv");
    // Neither key_block nor data_block occurs in this text, yet there is no malformed-envelope
    // error: the key blocks opened by the owner lines are enough to avoid it.
    ASSERT_TRUE(parsed.errors.empty());
    ASSERT_EQ(parsed.envelopes.size(), 1u);
    const ProtectedEnvelope& e = parsed.envelopes[0];
    // The value comes from the versionX line, so that spelling is taken as version.
    EXPECT_EQ(e.version, 3);
    // An owner line opens a new block even when it repeats the previous owner; equal owners are
    // not merged.
    ASSERT_EQ(e.key_blocks.size(), 2u);
    // Name and method were read before any owner, so they wait for the first block. The second
    // block must not inherit them: its name comes from the line after its own owner.
    EXPECT_EQ(e.key_blocks[0].key_name, "carried");
    EXPECT_EQ(e.key_blocks[0].key_method, "other");
    EXPECT_EQ(e.key_blocks[1].key_name, "second");
    // No key_method follows the second owner, so this is the default and not the carried value
    // "other".
    EXPECT_EQ(e.key_blocks[1].key_method, "rsa");
    // The unquoted value has five digits: 00 and ff form bytes and the unpaired last digit is
    // dropped. The ivory line leaves nothing in the result.
    EXPECT_EQ(e.iv, (Bytes{0x00, 0xFF}));
    EXPECT_EQ(e.auth_tag, (Bytes{0x00}));
    EXPECT_EQ(e.data_method, "");
    EXPECT_EQ(e.begin_offset, 0u);
    // end_protected is the last line and has no newline, so the envelope ends at the end of the
    // text.
    EXPECT_EQ(e.end_offset, text.size());
}

// None of these texts opens a region. The last one matters most: encrypt_agent and a key_block
// without an owner do not count as a start, so reaching the end of the text is not reported as an
// unterminated region. The word `protected_word shares its beginning with the short prefix but is
// not a directive.
TEST(PragmaProtectParser, TextsWithoutEnvelopes) {
    for (const char* text : {"", "module m; endmodule\n", "`pragma once\n`protected_word x;\n",
                             "`pragma protect encrypt_agent = \"x\"\n`pragma protect key_block\nAQID\n"}) {
        const auto parsed = parse_pragma_protect(text, "f.sv");
        EXPECT_TRUE(parsed.envelopes.empty()) << text;
        EXPECT_TRUE(parsed.errors.empty()) << text;
    }
}

// Both structural errors are reported next to the envelopes that could be read, so one broken
// region does not hide a good one.
TEST(PragmaProtectParser, MalformedAndUnterminatedEnvelopes) {
    const std::string good = "`pragma protect begin_protected\n`pragma protect data_block\nAQID\n`pragma protect end_protected\n";
    const std::string empty = "`pragma protect version = 2\n`pragma protect begin_protected\n`pragma protect end_protected\n";
    auto parsed = parse_pragma_protect("x\n" + empty + good, "ip.sv");
    EXPECT_EQ(parsed.errors, std::vector<std::string>{"ip.sv:4: malformed IEEE 1735 envelope — missing key_block and data_block"});
    ASSERT_EQ(parsed.envelopes.size(), 1u);
    // The second envelope starts after the two characters of "x\n" and the whole rejected one, so
    // nothing of the rejected region leaks into it.
    EXPECT_EQ(parsed.envelopes[0].begin_offset, 2u + empty.size());

    // Each tail opens a region in a different way: by version, by begin_protected, or by an owner
    // line in the short form. None is closed, and the finished envelope before it must survive.
    for (const std::string tail : {"`pragma protect version = 2\n", "`pragma protect begin_protected\nAQID\n",
                                   "`protect key_keyowner = \"Halvoren\"\n"}) {
        parsed = parse_pragma_protect(good + tail, "ip.sv");
        EXPECT_EQ(parsed.errors, std::vector<std::string>{"ip.sv: unterminated pragma protect region"}) << tail;
        EXPECT_EQ(parsed.envelopes.size(), 1u) << tail;
    }
}

// Without begin_protected the region starts at the envelope's first line, not at the start of
// the text, so that splicing never swallows the text before the envelope.
TEST(PragmaProtectParser, EnvelopeWithoutBeginStartsAtItsFirstLine) {
    const std::string before = "module keep; endmodule\n";
    const auto parsed = parse_pragma_protect(
        before + "`pragma protect key_keyowner = \"Halvoren\"\n`pragma protect key_block\nAQID\n`pragma protect end_protected\n",
        "f.sv");
    // Only the owner line can mark the start here, so the expected offset is the length of the
    // module line before it.
    ASSERT_EQ(parsed.envelopes.size(), 1u);
    EXPECT_EQ(parsed.envelopes[0].begin_offset, before.size());
}

}  // namespace
}  // namespace korvel::frontend
