/*
 * Evaluates an arithmetic text by recursive descent, computing values while it reads. Evaluate
 * loads the first token and calls Expr, which goes through Term and Power to Unary, so each level
 * binds tighter than its caller; Unary returns to Expr for parentheses. The levels share one token
 * of look-ahead, and each leaves the first token it cannot use for its caller. The first error is
 * kept in the object and ends the reading, so the levels unwind without exceptions.
 */
#include "shell/core/expr_parser.h"

#include <cfloat>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The power of ten of a number's first significant digit (an estimate enough
// to tell overflow from underflow).
long DecimalExponent(const std::string& number) {
    const std::size_t e = number.find_first_of("eE");
    const std::string mantissa = number.substr(0, e);
    long exponent = 0;
    if (e != std::string::npos) {
        const char* p = number.c_str() + e + 1;
        const bool negative = *p == '-';
        if (*p == '-' || *p == '+') ++p;
        // The cap keeps a very long exponent from overflowing; the sign is all the caller needs.
        for (; IsDigit(*p); ++p) exponent = std::min(exponent * 10 + (*p - '0'), 100000L);
        if (negative) exponent = -exponent;
    }
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t first = mantissa.find_first_of("123456789");
    if (first == std::string::npos) return -100000;  // zero
    // Counts from the point: "123.4" gives 2 and "0.001" gives -3, to which the written exponent
    // is added.
    const long position = first < point ? static_cast<long>(point - first) - 1 : -static_cast<long>(first - point);
    return position + exponent;
}
}  // namespace

double ExprParser::Evaluate(const std::string& text, int& error) {
    text_ = &text;
    pos_ = 0;
    error_ = kNone;
    NextToken();
    double value = 0.0;
    // Empty or blank text ends here as a syntax error, not as 0.
    if (!AtOperand()) {
        Fail(kSyntax);
    } else {
        value = Expr();
        // Anything left over is an error, such as the closing parenthesis in "2)".
        if (token_ != kEnd) Fail(kSyntax);
    }
    error = error_;
    return error_ == kNone ? value : 0.0;
}

void ExprParser::Fail(int error) {
    // Later failures while unwinding must not replace the cause found first.
    if (error_ == kNone) error_ = error;
    token_ = kEnd;  // nothing after an error is read
}

bool ExprParser::AtOperand() const {
    // A plus is missing on purpose of the grammar: "+3" is a syntax error.
    return error_ == kNone && (token_ == '(' || token_ == '-' || token_ == kNumberToken);
}

double ExprParser::Checked(double value) {
    if (!std::isfinite(value)) Fail(kNotFinite);
    return value;
}

void ExprParser::NextToken() {
    if (error_ != kNone) return;
    const std::string& s = *text_;
    while (pos_ < s.size() && (s[pos_] == ' ' || s[pos_] == '\t' || s[pos_] == '\n')) ++pos_;
    tokenText_.clear();
    if (pos_ >= s.size()) {
        token_ = kEnd;
        return;
    }
    const char c = s[pos_];
    const bool pointThenDigit = c == '.' && pos_ + 1 < s.size() && IsDigit(s[pos_ + 1]);
    if (!IsDigit(c) && c != '.') {
        // The cast keeps characters at 0 … 255, clear of kNumberToken at 257.
        token_ = static_cast<unsigned char>(c);
        tokenText_ = c;
        ++pos_;
        return;
    }
    if (c == '.' && !pointThenDigit) {
        Fail(kNumber);
        return;
    }
    const std::size_t start = pos_;
    while (pos_ < s.size() && IsDigit(s[pos_])) ++pos_;
    if (pos_ < s.size() && s[pos_] == '.') {
        ++pos_;
        while (pos_ < s.size() && IsDigit(s[pos_])) ++pos_;
    }
    if (pos_ < s.size() && (s[pos_] == 'e' || s[pos_] == 'E')) {
        ++pos_;
        if (pos_ < s.size() && (s[pos_] == '+' || s[pos_] == '-')) ++pos_;
        // An exponent needs a digit after its optional sign, so "2e" and "2e+" are refused.
        if (pos_ >= s.size() || !IsDigit(s[pos_])) {
            Fail(kNumber);
            return;
        }
        while (pos_ < s.size() && IsDigit(s[pos_])) ++pos_;
    }
    if (pos_ - start >= kMaxNumber) {
        Fail(kTooLong);
        return;
    }
    tokenText_.assign(s, start, pos_ - start);
    // from_chars wants a digit before the point; "5." and ".5" are numbers here.
    std::string digits = tokenText_;
    if (digits[0] == '.') digits.insert(digits.begin(), '0');
    double v = 0.0;
    const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    if (r.ec != std::errc() || r.ptr != digits.data() + digits.size()) {
        // Out of range: too large is not finite; too small is 0 in the usual conversion.
        if (r.ec == std::errc::result_out_of_range && DecimalExponent(digits) < 0) {
            // "1e-400" comes here and counts as 0, while "1e400" is refused as not finite.
            v = 0.0;
        } else {
            Fail(r.ec == std::errc::result_out_of_range ? kNotFinite : kNumber);
            return;
        }
    }
    token_ = kNumberToken;
    tokenValue_ = v;
}

double ExprParser::Expr() {
    if (!AtOperand()) {
        Fail(kSyntax);
        return 0.0;
    }
    double left = Term();
    // The loop groups from the left: 8-3-2 is (8-3)-2 = 3.
    while (error_ == kNone && (token_ == '+' || token_ == '-')) {
        const int op = token_;
        NextToken();
        const double right = Term();
        left = Checked(op == '+' ? left + right : left - right);
    }
    return left;
}

double ExprParser::Term() {
    if (!AtOperand()) {
        Fail(kSyntax);
        return 0.0;
    }
    double left = Power();
    while (error_ == kNone && (token_ == '*' || token_ == '/')) {
        const int op = token_;
        NextToken();
        const double right = Power();
        // A failed operand returns 0, which must not go on to be used as a divisor.
        if (error_ != kNone) break;
        if (op == '/' && right == 0.0) {
            Fail(kNotFinite);
            break;
        }
        left = Checked(op == '*' ? left * right : left / right);
    }
    return left;
}

double ExprParser::Power() {
    if (!AtOperand()) {
        Fail(kSyntax);
        return 0.0;
    }
    double left = Unary();
    // Powers also group from the left: 2^3^2 is 8^2 = 64, not 2^9. Unary has already applied a
    // minus, so -2^2 is 4 and 2^-1 is 0.5.
    while (error_ == kNone && token_ == '^') {
        NextToken();
        const double right = Unary();
        if (error_ != kNone) break;
        // A negative base with a fractional exponent gives NaN, which Checked turns into
        // kNotFinite.
        left = Checked(std::pow(left, right));
    }
    return left;
}

double ExprParser::Unary() {
    bool negate = false;
    // One minus is taken; in "--2" the second is no operand below and gives a syntax error.
    if (error_ == kNone && token_ == '-') {
        negate = true;
        NextToken();
    }
    double value = 0.0;
    if (error_ != kNone) return 0.0;
    if (token_ == '(') {
        NextToken();
        value = Expr();
        if (error_ != kNone) return 0.0;
        if (token_ != ')') {
            Fail(kSyntax);
            return 0.0;
        }
        // Steps past the parenthesis so the caller sees the operator after it.
        NextToken();
    } else if (token_ == kNumberToken) {
        value = tokenValue_;
        NextToken();
    } else {
        Fail(kSyntax);
        return 0.0;
    }
    return negate ? -value : value;
}

bool ScaleFactorFromText(const std::string& text, float& factor) {
    ExprParser parser;
    int error = 0;
    const double v = parser.Evaluate(text, error);
    // The double range is wider than a float's: 1e39 evaluates without error but is refused here.
    // Negative and zero factors pass.
    if (error != ExprParser::kNone || !std::isfinite(v) || std::fabs(v) > FLT_MAX) return false;
    factor = static_cast<float>(v);
    return true;
}

std::string& SorvScaleExpression() {
    // The reference lets callers replace the text; ScaleFactorFromText does not store it, so that
    // is left to them.
    static std::string expression = "1";
    return expression;
}
