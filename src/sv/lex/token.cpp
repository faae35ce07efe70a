/*
 * Gives printable names for trivia and directive kinds, and answers questions about a token from
 * its leading trivia. The name functions are plain switches over the enums. The Token methods walk
 * the trivia span front to back and change nothing. Tokens and trivia hold views, so the texts
 * behind them must still be alive during these calls.
 */
#include "sv/lex/token.hpp"

namespace korvel::sv {

// There is no default case, so a compiler that warns about unhandled enumerators can point here
// when a kind is added.
std::string_view to_string(TriviaKind kind) {
    switch (kind) {
        case TriviaKind::Whitespace: return "Whitespace";
        case TriviaKind::EndOfLine: return "EndOfLine";
        case TriviaKind::LineComment: return "LineComment";
        case TriviaKind::BlockComment: return "BlockComment";
        case TriviaKind::LineContinuation: return "LineContinuation";
        case TriviaKind::Directive: return "Directive";
        case TriviaKind::DisabledText: return "DisabledText";
        case TriviaKind::SkippedTokens: return "SkippedTokens";
    }
    // Reached for a value outside the enumerators, such as TriviaKind(200); without it control
    // would run off the end, which is undefined behaviour.
    return "";
}

std::string_view to_string(DirectiveKind kind) {
    switch (kind) {
        case DirectiveKind::MacroUsage: return "MacroUsage";
        case DirectiveKind::Define: return "Define";
        case DirectiveKind::Undef: return "Undef";
        case DirectiveKind::UndefineAll: return "UndefineAll";
        case DirectiveKind::Include: return "Include";
        case DirectiveKind::IfDef: return "IfDef";
        case DirectiveKind::IfNDef: return "IfNDef";
        case DirectiveKind::ElsIf: return "ElsIf";
        case DirectiveKind::Else: return "Else";
        case DirectiveKind::EndIf: return "EndIf";
        case DirectiveKind::Timescale: return "Timescale";
        case DirectiveKind::DefaultNetType: return "DefaultNetType";
        case DirectiveKind::ResetAll: return "ResetAll";
        case DirectiveKind::CellDefine: return "CellDefine";
        case DirectiveKind::EndCellDefine: return "EndCellDefine";
        case DirectiveKind::UnconnectedDrive: return "UnconnectedDrive";
        case DirectiveKind::NoUnconnectedDrive: return "NoUnconnectedDrive";
        case DirectiveKind::Pragma: return "Pragma";
        case DirectiveKind::Line: return "Line";
        case DirectiveKind::File: return "File";
        case DirectiveKind::LineNumber: return "LineNumber";
        case DirectiveKind::BeginKeywords: return "BeginKeywords";
        case DirectiveKind::EndKeywords: return "EndKeywords";
        case DirectiveKind::DefaultDecayTime: return "DefaultDecayTime";
        case DirectiveKind::DefaultTriregStrength: return "DefaultTriregStrength";
        case DirectiveKind::DelayModeDistributed: return "DelayModeDistributed";
        case DirectiveKind::DelayModePath: return "DelayModePath";
        case DirectiveKind::DelayModeUnit: return "DelayModeUnit";
        case DirectiveKind::DelayModeZero: return "DelayModeZero";
        case DirectiveKind::ProtectedEnvelope: return "ProtectedEnvelope";
    }
    return "";
}

// Looks for separate EndOfLine items and not for newline characters, so a block comment spanning
// two lines does not count by itself. A token with no trivia gives false, even at the very start
// of a text.
bool Token::starts_line() const {
    for (const Trivia& t : trivia())
        if (t.kind() == TriviaKind::EndOfLine) return true;
    return false;
}

// Uses the raw spelling, not value_text(), so quotes and escapes survive: two spaces of trivia
// before "a\n" give the two spaces, then the literal with its quotes and backslash.
std::string Token::to_string() const {
    std::string out;
    for (const Trivia& t : trivia()) out += t.raw_text();
    out += raw_text();
    return out;
}

}  // namespace korvel::sv
