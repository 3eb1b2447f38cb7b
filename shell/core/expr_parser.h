// Evaluator of the arithmetic expressions the scaling dialog accepts: numbers,
// + - * / ^, parentheses and one leading minus per operand, evaluated while
// parsing in double precision. One object serves one evaluation.
#pragma once

#include <string>

class ExprParser {
public:
    enum Error {
        kNone = 0,
        kSyntax = 1,     // a token where the grammar has no place for it
        kNumber = 2,     // a malformed number ("1e", a lone point)
        kTooLong = 3,    // a number of 128 characters or more
        kNotFinite = 4,  // a result that is infinite or not a number, or a division by zero
    };

    // The value of the whole text; it counts only when error is 0 afterwards.
    double Evaluate(const std::string& text, int& error);

private:
    static constexpr int kEnd = 0, kNumberToken = 257, kMaxNumber = 128;

    void NextToken();
    bool AtOperand() const;
    double Expr();
    double Term();
    double Power();
    double Unary();
    double Checked(double value);
    void Fail(int error);

    const std::string* text_ = nullptr;
    std::size_t pos_ = 0;
    std::string tokenText_;
    int token_ = kEnd;
    double tokenValue_ = 0.0;
    int error_ = kNone;
};

// The factor of the scaling dialog: the expression's value as a float. False
// (and factor untouched) for an expression error or a value that a float
// cannot hold.
bool ScaleFactorFromText(const std::string& text, float& factor);

// The last accepted scaling expression, "1" at start; kept for the run only.
std::string& SorvScaleExpression();
