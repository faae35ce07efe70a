// Differential test of the SvInt operators against Icarus Verilog (`iverilog -g2012`): a table
// of operator expressions over literal operands (widths 1, 63, 64, 65 and 200, signed and
// unsigned, with and without x/z bits) is evaluated by SvInt and by a generated SystemVerilog
// program that `$display`s every expression in binary. Skipped when iverilog is not installed.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "sv_int_eval.hpp"

namespace korvel::sv::test {
namespace {

namespace fs = std::filesystem;

struct OracleCase {
    std::string expression;  // SystemVerilog text
    std::string ours;        // SvInt result, bit by bit
};

class OperandMaker {
public:
    explicit OperandMaker(uint64_t seed) : rng_(seed) {}

    // A literal of the given width and signedness; `pattern` picks the shape of its bits.
    std::string make(uint32_t width, bool is_signed, int pattern) {
        std::string bits(width, '0');
        switch (pattern % 9) {
            case 0: break;                                                        // zero
            case 1: bits.back() = '1'; break;                                     // one
            case 2: bits.assign(width, '1'); break;                               // all ones (-1)
            case 3: bits[0] = '1'; break;                                         // most negative
            case 4: random_bits(bits, false); break;
            case 5: random_bits(bits, true); break;                               // with x/z
            case 6: bits.assign(width, rng_() % 2 ? 'x' : 'z'); break;                   // all x or z
            case 7: random_bits(bits, false); bits[0] = '0'; break;               // positive
            case 8: random_bits(bits, false); bits[0] = '1'; break;               // negative
        }
        return std::to_string(width) + "'" + (is_signed ? "s" : "") + "b" + bits;
    }

    // A small known amount or exponent, sometimes with an x bit.
    std::string small(uint32_t width, bool is_signed, uint64_t limit, bool allow_unknown) {
        uint64_t v = rng_() % limit;
        std::string bits;
        for (uint32_t i = width; i-- > 0;) bits += (i < 64 && ((v >> i) & 1)) ? '1' : '0';
        if (allow_unknown && rng_() % 8 == 0) bits[width - 1] = 'x';
        return std::to_string(width) + "'" + (is_signed ? "s" : "") + "b" + bits;
    }

    uint64_t next() { return rng_(); }

private:
    void random_bits(std::string& bits, bool unknowns) {
        for (char& c : bits) {
            uint64_t r = rng_() % 16;
            c = r < 7 ? '0' : r < 14 ? '1' : unknowns ? (r == 14 ? 'x' : 'z') : char('0' + (r & 1));
        }
        if (unknowns && bits.find_first_of("xz") == std::string::npos) bits[rng_() % bits.size()] = 'x';
    }

    std::mt19937_64 rng_;
};

const uint32_t kWidths[] = {1, 63, 64, 65, 200};

std::vector<OracleCase> build_cases() {
    OperandMaker maker(20261217);
    std::vector<OracleCase> cases;
    auto add = [&](std::string expression, const SvInt& ours) {
        cases.push_back({std::move(expression), full_bits(ours)});
    };

    const char* binary_ops[] = {"+", "-", "*", "/", "%", "&", "|", "^", "~^", "<", "<=", ">", ">=",
                                "==", "!=", "===", "!==", "==?", "!=?", "&&", "||"};
    for (const char* op : binary_ops) {
        for (uint32_t wa : kWidths)
            for (uint32_t wb : kWidths)
                for (int signs = 0; signs < 4; ++signs) {
                    int pattern_a = int(maker.next() % 9), pattern_b = int(maker.next() % 9);
                    std::string a = maker.make(wa, signs & 1, pattern_a);
                    std::string b = maker.make(wb, signs & 2, pattern_b);
                    add("(" + a + ") " + op + " (" + b + ")", apply_binary(op, literal(a), literal(b)));
                }
    }

    const char* unary_ops[] = {"-", "~", "!", "&", "~&", "|", "~|", "^", "~^"};
    for (const char* op : unary_ops)
        for (uint32_t w : kWidths)
            for (int pattern = 0; pattern < 9; ++pattern) {
                std::string a = maker.make(w, pattern % 2, pattern);
                add(std::string(op) + "(" + a + ")", apply_unary(op, literal(a)));
            }

    const char* shift_ops[] = {"<<", ">>", "<<<", ">>>"};
    const uint32_t amount_widths[] = {1, 8, 64, 65};
    for (const char* op : shift_ops)
        for (uint32_t w : kWidths)
            for (uint32_t aw : amount_widths)
                for (int k = 0; k < 3; ++k) {
                    std::string a = maker.make(w, k != 1, int(maker.next() % 9));
                    std::string amount = maker.small(aw, k == 2, 2 * w + 3, true);
                    add("(" + a + ") " + op + " (" + amount + ")", apply_binary(op, literal(a), literal(amount)));
                }

    for (uint32_t w : kWidths)
        for (int k = 0; k < 8; ++k) {
            bool base_signed = k & 1, exp_signed = k & 2;
            std::string a = k < 4 ? maker.make(w, base_signed, int(maker.next() % 9))
                                  : maker.small(w, base_signed, 5, false);
            if (k >= 6 && base_signed) a = std::to_string(w) + "'sb" + std::string(w, '1');  // -1
            std::string e = maker.small(8, exp_signed, 256, true);
            add("(" + a + ") ** (" + e + ")", literal(a).pow(literal(e)));
        }

    // Branch bits are made x instead of z: IEEE 1800 table 11-20 merges z with z into x, where
    // iverilog keeps z (the static tests cover that case).
    auto without_z = [](std::string text) {
        for (size_t i = text.find('\'') + 1; i < text.size(); ++i)
            if (text[i] == 'z') text[i] = 'x';
        return text;
    };
    const char* conditions[] = {"1'b1", "1'b0", "1'bx", "1'bz"};
    for (const char* c : conditions)
        for (uint32_t wa : kWidths)
            for (uint32_t wb : {1u, 65u}) {
                std::string a = without_z(maker.make(wa, wa % 2, int(maker.next() % 9)));
                std::string b = without_z(maker.make(wb, wb % 2, int(maker.next() % 9)));
                add(std::string("(") + c + " ? (" + a + ") : (" + b + "))",
                    SvInt::conditional(literal(c).bit(0), literal(a), literal(b)));
            }

    for (uint32_t wa : kWidths)
        for (uint32_t wb : kWidths) {
            std::string a = maker.make(wa, false, int(maker.next() % 9));
            std::string b = maker.make(wb, true, int(maker.next() % 9));
            SvInt parts[] = {literal(a), literal(b)};
            add("{" + a + ", " + b + "}", SvInt::concat(parts));
            add("{3{" + a + "}}", literal(a).replicate(3));
        }
    return cases;
}

bool have_iverilog() { return std::system("command -v iverilog >/dev/null 2>&1 && command -v vvp >/dev/null 2>&1") == 0; }

// Runs one `$display` per argument list through iverilog and returns the printed lines; fails
// the test (and returns nothing) when iverilog does not build or run the program.
std::optional<std::vector<std::string>> run_displays(const std::string& name, const std::vector<std::string>& displays) {
    fs::path dir = fs::temp_directory_path() / ("korvel_sv_numeric_" + name + "_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    {
        std::ofstream sv(dir / "oracle.sv");
        sv << "module oracle;\n  initial begin\n";
        for (const std::string& d : displays) sv << "    $display(" << d << ");\n";
        sv << "  end\nendmodule\n";
    }
    std::string cmd = "cd '" + dir.string() +
                      "' && iverilog -g2012 -o oracle.vvp oracle.sv >build.log 2>&1 && vvp -n oracle.vvp >out.txt 2>&1";
    if (std::system(cmd.c_str()) != 0) {
        ADD_FAILURE() << "iverilog failed; see " << dir;
        return std::nullopt;
    }
    std::ifstream out(dir / "out.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(out, line);) lines.push_back(line);
    if (lines.size() != displays.size()) {
        ADD_FAILURE() << "unexpected output in " << dir;
        return std::nullopt;
    }
    if (!std::getenv("KORVEL_KEEP_ORACLE")) fs::remove_all(dir);
    return lines;
}

// Compares line i of iverilog's output with `ours[i]`; reports the first mismatches. `same` may
// accept known, harmless differences.
void compare(const std::vector<std::string>& what, const std::vector<std::string>& iverilog,
             const std::vector<std::string>& ours,
             bool (*same)(const std::string&, const std::string&) = nullptr) {
    int failures = 0;
    for (size_t i = 0; i < ours.size(); ++i) {
        if (iverilog[i] == ours[i] || (same && same(iverilog[i], ours[i]))) continue;
        if (++failures <= 25)
            ADD_FAILURE() << what[i] << "\n  iverilog: " << iverilog[i] << "\n  SvInt:    " << ours[i];
    }
    EXPECT_EQ(failures, 0) << "of " << ours.size() << " cases";
}

TEST(SvIntOracle, OperatorsMatchIcarusVerilog) {
    if (!have_iverilog()) GTEST_SKIP() << "iverilog is not installed";
    std::vector<OracleCase> cases = build_cases();
    std::vector<std::string> displays, expressions, ours;
    for (const OracleCase& c : cases) {
        displays.push_back("\"%b\", " + c.expression);
        expressions.push_back(c.expression);
        ours.push_back(c.ours);
    }
    auto lines = run_displays("operators", displays);
    if (lines) compare(expressions, *lines, ours);
}

// Random literal texts: sized and unsized, every base, x/z/? digits, underscores, too many
// digits. Signed unsized based literals are left out: iverilog sizes them from their digits.
std::vector<std::string> random_literals() {
    std::mt19937_64 rng(5071);
    std::vector<std::string> out;
    const char* hex = "0123456789abcdefABCDEFxz?";
    for (int k = 0; k < 400; ++k) {
        int base = int(rng() % 4);
        bool sized = rng() % 4 != 0;
        std::string text;
        if (sized) text = std::to_string(1 + rng() % 200) + "'" + (rng() % 2 ? "s" : "");
        else text = "'";
        text += "bodh"[base];
        uint32_t digits = 1 + uint32_t(rng() % 60);
        if (base == 2) {
            if (rng() % 6 == 0) {
                text += "xz?"[rng() % 3];
            } else {
                for (uint32_t i = 0; i < digits; ++i) text += char('0' + rng() % 10);
            }
        } else {
            uint32_t radix = base == 0 ? 2 : base == 1 ? 8 : 16;
            for (uint32_t i = 0; i < digits; ++i) {
                uint64_t r = rng() % 24;
                text += r < 20 ? hex[rng() % radix] : "xz?"[r % 3];
                if (i + 1 < digits && rng() % 7 == 0) text += '_';
            }
        }
        out.push_back(text);
    }
    for (int k = 0; k < 50; ++k) {
        std::string text(1, char('1' + rng() % 9));
        uint32_t digits = uint32_t(rng() % 45);
        for (uint32_t i = 0; i < digits; ++i) text += char('0' + rng() % 10);
        out.push_back(text);
    }
    return out;
}

TEST(SvIntOracle, LiteralsMatchIcarusVerilog) {
    if (!have_iverilog()) GTEST_SKIP() << "iverilog is not installed";
    std::vector<std::string> texts = random_literals(), displays, ours;
    for (const std::string& t : texts) {
        SvInt v = literal(t);
        displays.push_back("\"%0d %b\", $bits(" + t + "), " + t);
        ours.push_back(std::to_string(v.get_bit_width()) + " " + full_bits(v));
    }
    // iverilog sizes an unsized based literal by all its written digits, leading zero digits
    // included; this library by the bits its value needs (at least 32). Those extra top bits are
    // zeros: "<width> <bits>" lines are the same value when only leading zeros differ.
    auto same_value = [](const std::string& theirs, const std::string& mine) {
        std::string their_bits = theirs.substr(theirs.find(' ') + 1), my_bits = mine.substr(mine.find(' ') + 1);
        if (their_bits.size() <= my_bits.size()) return false;
        size_t extra = their_bits.size() - my_bits.size();
        return their_bits.find_first_not_of('0') >= extra && their_bits.substr(extra) == my_bits;
    };
    auto lines = run_displays("literals", displays);
    if (lines) compare(texts, *lines, ours, same_value);
}

// Decimal, hexadecimal, octal and binary renderings of known values agree with `%0d`, `%0h`,
// `%0o` and `%0b` (the x/z digit rules are this library's own and are tested on their own).
TEST(SvIntOracle, KnownValueRenderingsMatchIcarusVerilog) {
    if (!have_iverilog()) GTEST_SKIP() << "iverilog is not installed";
    OperandMaker maker(99);
    std::vector<std::string> texts, displays, ours;
    const std::pair<const char*, LiteralBase> formats[] = {
        {"%0d", LiteralBase::Decimal}, {"%0h", LiteralBase::Hex}, {"%0o", LiteralBase::Octal}, {"%0b", LiteralBase::Binary}};
    for (uint32_t w : {1u, 2u, 7u, 31u, 32u, 33u, 63u, 64u, 65u, 127u, 128u, 200u})
        for (int pattern : {0, 1, 2, 3, 4, 4, 7, 8})
            for (bool is_signed : {false, true})
                for (const auto& [format, base] : formats) {
                    std::string t = maker.make(w, is_signed, pattern);
                    texts.push_back(std::string(format) + " " + t);
                    displays.push_back(std::string("\"") + format + "\", " + t);
                    ours.push_back(literal(t).to_string(base));
                }
    auto lines = run_displays("renderings", displays);
    if (lines) compare(texts, *lines, ours);
}

}  // namespace
}  // namespace korvel::sv::test
