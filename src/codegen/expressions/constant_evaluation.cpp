#include "codegen/expressions/constant_evaluation.hpp"

#include <cctype>
#include <limits>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string_view>

#include "codegen/expressions/expression_text.hpp"
#include "codegen/statements/statement_code_generator.hpp"

namespace korvel::codegen {

namespace {

using text::is_blank;

constexpr int32_t INT32_MIN_VALUE = std::numeric_limits<int32_t>::min();

int32_t wrap32(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value))); }

int32_t divide(int32_t left, int32_t right) {
    if (left == INT32_MIN_VALUE && right == -1) return INT32_MIN_VALUE;
    return left / right;
}

int32_t modulo(int32_t left, int32_t right) {
    if (left == INT32_MIN_VALUE && right == -1) return 0;
    return left % right;
}

std::string replace_all(std::string s, std::string_view from, std::string_view to) {
    size_t pos = 0;
    while ((pos = s.find(from, pos)) != std::string::npos) {
        s.replace(pos, from.size(), to);
        pos += to.size();
    }
    return s;
}

// Index at which an enclosing "(" of s (starting at open) closes only at the last character.
bool closes_at_end(const std::string& s, size_t open) {
    int depth = 0;
    for (size_t k = open; k + 1 < s.size(); ++k) {
        if (s[k] == '(') ++depth;
        else if (s[k] == ')') --depth;
        if (depth == 0) return false;
    }
    return s.size() >= 1 && s.back() == ')';
}

// The operator at which a constant expression splits: the rightmost top-level
// "+" or "-" that is no sign and not part of a literal, else the rightmost
// top-level "*", "/" or "%".
size_t split_operator(const std::string& s) {
    int depth = 0;
    size_t multiplicative = std::string::npos;
    for (size_t k = s.size(); k-- > 0;) {
        const char c = s[k];
        if (c == ')') {
            ++depth;
            continue;
        }
        if (c == '(') {
            --depth;
            continue;
        }
        if (depth != 0) continue;
        if (c == '+' || c == '-') {
            if (k == 0) continue;
            if (std::string_view("(*+-/").find(s[k - 1]) != std::string_view::npos) continue;
            bool in_literal = false;
            for (size_t j = k; j-- > 0 && !is_blank(s[j]);) {
                if (s[j] == '\'') {
                    in_literal = true;
                    break;
                }
            }
            if (in_literal) continue;
            return k;
        }
        if ((c == '*' || c == '/' || c == '%') && multiplicative == std::string::npos) multiplicative = k;
    }
    return multiplicative;
}

[[noreturn]] void cannot_evaluate(const std::string& received) {
    throw std::runtime_error("Cannot evaluate constant expression: " + received);
}

// Recursive-descent evaluator of digits, parentheses and + - * / % in 32 bits.
class Evaluator {
public:
    explicit Evaluator(const std::string& text) : text_(text) {}

    int32_t parse_add() {
        int32_t value = parse_mul();
        while (true) {
            skip_blanks();
            if (pos_ >= text_.size() || (text_[pos_] != '+' && text_[pos_] != '-')) return value;
            const char op = text_[pos_++];
            const int32_t right = parse_mul();
            value = wrap32(op == '+' ? static_cast<int64_t>(value) + right : static_cast<int64_t>(value) - right);
        }
    }

    int32_t parse_mul() {
        int32_t value = parse_number();
        while (true) {
            skip_blanks();
            if (pos_ >= text_.size() || std::string_view("*/%").find(text_[pos_]) == std::string_view::npos)
                return value;
            const char op = text_[pos_++];
            const int32_t right = parse_number();
            if (op == '*') value = wrap32(static_cast<int64_t>(value) * right);
            else if (right != 0) value = op == '/' ? divide(value, right) : modulo(value, right);
        }
    }

    int32_t parse_number() {
        skip_blanks();
        if (pos_ >= text_.size()) return 0;
        bool negative = false;
        if (text_[pos_] == '+' || text_[pos_] == '-') negative = text_[pos_++] == '-';
        int32_t value = 0;
        if (pos_ < text_.size() && text_[pos_] == '(') {
            ++pos_;
            value = parse_add();
            skip_blanks();
            if (pos_ < text_.size() && text_[pos_] == ')') ++pos_;
        } else {
            uint32_t digits = 0;
            while (pos_ < text_.size() && text::is_digit(text_[pos_]))
                digits = digits * 10u + static_cast<uint32_t>(text_[pos_++] - '0');
            value = static_cast<int32_t>(digits);
        }
        return negative ? wrap32(-static_cast<int64_t>(value)) : value;
    }

    bool only_blanks_left() {
        skip_blanks();
        return pos_ >= text_.size();
    }

private:
    const std::string& text_;
    size_t pos_ = 0;

    void skip_blanks() {
        while (pos_ < text_.size() && is_blank(text_[pos_])) ++pos_;
    }
};

// A value text of a core::Value4 construction read with the base its prefix gives.
std::optional<uint64_t> read_prefixed(const std::string& digits) {
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
        return text::read_uint64(std::string_view(digits).substr(2), 16);
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'b' || digits[1] == 'B'))
        return text::read_uint64(std::string_view(digits).substr(2), 2);
    if (digits.size() > 1 && digits[0] == '0') return text::read_uint64(std::string_view(digits).substr(1), 8);
    return text::read_uint64(digits, 10);
}

}  // namespace

std::string sv_literal_to_int(const std::string& t) {
    const size_t apostrophe = t.find('\'');
    if (t.empty() || apostrophe == std::string::npos || apostrophe + 1 >= t.size()) return t;
    const char base = static_cast<char>(std::tolower(static_cast<unsigned char>(t[apostrophe + 1])));
    std::string digits;
    for (char c : t.substr(apostrophe + 2))
        if (c != '_') digits += c;
    int radix = 0;
    switch (base) {
        case 'b': radix = 2; break;
        case 'd': radix = 10; break;
        case 'h': radix = 16; break;
        case 'o': radix = 8; break;
        default: return t;
    }
    const auto value = text::read_uint64(digits, radix);
    return value ? std::to_string(*value) : t;
}

int32_t eval_const_int_expr(const std::string& received) {
    std::string s = text::trim(received);
    if (s.empty()) throw std::runtime_error("Empty expression in eval_const_int_expr");
    while (s.size() >= 2 && text::outer_parens_enclose_all(s)) {
        s = text::trim(std::string_view(s).substr(1, s.size() - 2));
        if (s.empty()) cannot_evaluate(received);
    }
    if (s.size() >= 9 && text::starts_with(s, "$signed(") && closes_at_end(s, 7))
        return eval_const_int_expr(s.substr(8, s.size() - 9));
    if (s.size() >= 11 && text::starts_with(s, "$unsigned(") && closes_at_end(s, 9))
        return eval_const_int_expr(s.substr(10, s.size() - 11));
    s = replace_all(s, " __smul ", " * ");
    s = replace_all(s, " __sdiv ", " / ");
    s = replace_all(s, " __smod ", " % ");
    const size_t op = split_operator(s);
    if (op == std::string::npos) {
        const auto value = text::read_int32(sv_literal_to_int(s));
        if (!value) cannot_evaluate(received);
        return *value;
    }
    const int32_t left = eval_const_int_expr(s.substr(0, op));
    const int32_t right = eval_const_int_expr(s.substr(op + 1));
    switch (s[op]) {
        case '+': return wrap32(static_cast<int64_t>(left) + right);
        case '-': return wrap32(static_cast<int64_t>(left) - right);
        case '*': return wrap32(static_cast<int64_t>(left) * right);
        case '/':
            if (right == 0) throw std::runtime_error("Division by zero in eval_const_int_expr");
            return divide(left, right);
        default:
            if (right == 0) throw std::runtime_error("Modulo by zero in eval_const_int_expr");
            return modulo(left, right);
    }
}

std::string StatementCodeGenerator::evaluate_loop_expr(const std::string& expr, const std::string& var,
                                                       int32_t value) {
    std::string s;
    for (size_t k = 0; k < expr.size();) {
        if (!text::is_ident_start(expr[k])) {
            s += expr[k++];
            continue;
        }
        const size_t start = k;
        while (k < expr.size() && text::is_ident_char(expr[k])) ++k;
        const std::string id = expr.substr(start, k - start);
        s += id == var ? std::to_string(value) : id;
    }
    if (const size_t star = s.find('*'); star != std::string::npos) {
        const auto l = text::read_int32(text::trim(s.substr(0, star)));
        const auto r = text::read_int32(text::trim(s.substr(star + 1)));
        if (l && r) return std::to_string(wrap32(static_cast<int64_t>(*l) * *r));
    }
    if (const size_t slash = s.find('/'); slash != std::string::npos) {
        const auto l = text::read_int32(text::trim(s.substr(0, slash)));
        const auto r = text::read_int32(text::trim(s.substr(slash + 1)));
        if (l && r && *r != 0) return std::to_string(divide(*l, *r));
    }
    return s;
}

std::string evaluate_constant_expr(const std::string& input) {
    static const std::regex VALUE4_OFFSET_PATTERN(R"(core::Value4\s*\(\s*\d+\s*,\s*(\d+)\s*\)\s*([+-])\s*(\d+))");
    static const std::regex LITERAL_OFFSET_PATTERN(R"((\d+'[bhd][0-9a-fA-F_]+)\s*([+-])\s*(\d+))");
    static const std::regex VALUE4_CONSTANT_PATTERN(R"(core::Value4\s*\(\s*\d+\s*,\s*((?:0x)?[0-9a-fA-F]+)(?:ULL)?\s*\))");

    if (text::read_int32(input)) return input;

    std::string work = input;
    while (work.size() > 1 && text::outer_parens_enclose_all(work))
        work = text::trim(std::string_view(work).substr(1, work.size() - 2));

    // The standard regex engine recurses once per character; beyond this length a
    // text is no index arithmetic of constructions, and it is left as it is.
    constexpr size_t REGEX_TEXT_LIMIT = 4096;
    const bool constructions = text::contains(work, "core::Value4");
    if (work.size() > REGEX_TEXT_LIMIT && constructions) return input;

    std::smatch m;
    if (work.size() <= REGEX_TEXT_LIMIT && std::regex_match(work, m, VALUE4_OFFSET_PATTERN)) {
        const int32_t base = std::stoi(m[1].str()), offset = std::stoi(m[3].str());
        return std::to_string(wrap32(m[2].str() == "+" ? static_cast<int64_t>(base) + offset
                                                      : static_cast<int64_t>(base) - offset));
    }
    if (work.size() <= REGEX_TEXT_LIMIT && std::regex_match(work, m, LITERAL_OFFSET_PATTERN)) {
        const int32_t offset = std::stoi(m[3].str());
        if (const auto base = text::read_int32(sv_literal_to_int(m[1].str())))
            return std::to_string(wrap32(m[2].str() == "+" ? static_cast<int64_t>(*base) + offset
                                                          : static_cast<int64_t>(*base) - offset));
    }

    std::string rewritten = replace_all(replace_all(replace_all(work, "__smod", "%"), "__smul", "*"), "__sdiv", "/");
    std::string folded;
    auto last = rewritten.cbegin();
    const auto first = constructions ? std::sregex_iterator(rewritten.begin(), rewritten.end(), VALUE4_CONSTANT_PATTERN)
                                     : std::sregex_iterator();
    for (auto it = first; it != std::sregex_iterator(); ++it) {
        folded.append(last, (*it)[0].first);
        const auto value = read_prefixed((*it)[1].str());
        folded += value ? std::to_string(*value) : (*it)[1].str();
        last = (*it)[0].second;
    }
    folded.append(last, rewritten.cend());
    folded = replace_all(folded, ".signed_multiply(", "*(");
    folded = replace_all(folded, ".signed_divide(", "/(");
    folded = replace_all(folded, ".signed_modulo(", "%(");
    folded = replace_all(folded, ".to_uint64()", "");

    if (folded.empty()) return input;
    for (char c : folded)
        if (!text::is_digit(c) && !is_blank(c) && std::string_view("%()*+-/").find(c) == std::string_view::npos)
            return input;
    Evaluator evaluator(folded);
    const int32_t value = evaluator.parse_add();
    return evaluator.only_blanks_left() ? std::to_string(value) : input;
}

}  // namespace korvel::codegen
