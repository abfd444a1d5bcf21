#pragma once
// The expression evaluator of TQRExpr, TQRDBCalc and TQRGroup.
//
// Grammar: comparisons (= <> < > <= >=) over sums (+ -) over products (* /)
// over unary minus, NOT, numbers ("12", "3.5"), strings in single or double
// quotes, parentheses, TRUE and FALSE, field references ("Amount",
// "[Unit Price]", "Query1.Amount": the part after the last dot names the
// field), and the functions
//   COUNT            the number of records gone through so far
//   SUM(x) AVERAGE(x) MIN(x) MAX(x)   aggregates over those records
//   IF(c, a, b)  STR(x)  UPPER(s)  LOWER(s)  INT(x)  FRAC(x)
// Names are not case-sensitive. "+" joins texts when either side is a text.
//
// Aggregates advance on Update (once per record, before the record's bands
// are printed) and are read by Value; Reset starts them again.
// Compile raises EConvertError naming the expression and the fault.
#include <QString>

#include <functional>
#include <memory>
#include <vector>

struct TQRValue {
    enum TKind { vkNull, vkNumber, vkString, vkBoolean };
    TKind Kind = vkNull;
    double Number = 0;
    QString Text;
    bool Boolean = false;

    static TQRValue FromNumber(double N) { TQRValue V; V.Kind = vkNumber; V.Number = N; return V; }
    static TQRValue FromText(const QString& T) { TQRValue V; V.Kind = vkString; V.Text = T; return V; }
    static TQRValue FromBoolean(bool B) { TQRValue V; V.Kind = vkBoolean; V.Boolean = B; return V; }
    double AsNumber() const;          // texts that hold no number count as 0
    QString AsText() const;           // numbers in the shortest form, "." as the point
    bool operator==(const TQRValue&) const = default;
};

// The current record's field values, by field name; raises when there is no such field.
using TQRFieldLookup = std::function<TQRValue(const QString& FieldName)>;

class TQRExpression {
public:
    TQRExpression();
    ~TQRExpression();
    TQRExpression(TQRExpression&&) noexcept;
    TQRExpression& operator=(TQRExpression&&) noexcept;

    // Parses Text; an empty text evaluates to an empty string.
    void Compile(const QString& Text);
    const QString& Text() const { return FText; }
    bool HasAggregates() const { return !FAggregates.empty(); }

    // Advances every aggregate by the current record.
    void Update(const TQRFieldLookup& Fields);
    TQRValue Value(const TQRFieldLookup& Fields) const;
    void Reset();

    struct TNode;
private:
    QString FText;
    std::unique_ptr<TNode> FRoot;
    std::vector<TNode*> FAggregates; // nodes inside FRoot
};
