#pragma once
// The formula object of a window: a formula text over variables bound by name, evaluated with real
// arithmetic and comparisons. Shared by reference (the window and its category base hold it).
#include <QMap>
#include <QString>
#include <QVariant>
#include <memory>

class IFormula {
public:
    virtual ~IFormula() = default;
    // Forgets every bound variable.
    virtual void Clear() = 0;
    virtual void AddOrSet(const QString &name, const QVariant &value) = 0;
    // The value of the formula; an invalid QVariant when the text is empty. A Null or empty variable
    // counts as 0. Throws EKelvaroError on a syntax error, an unknown name, a variable that is no
    // number, or a result that is not a finite number (division by zero).
    virtual QVariant Execute() = 0;
    virtual QString ToString() const = 0;
};
using IFormulaRef = std::shared_ptr<IFormula>;

class TFormula : public IFormula {
public:
    explicit TFormula(QString formulaText);
    static IFormulaRef Create(const QString &formulaText) { return std::make_shared<TFormula>(formulaText); }

    void Clear() override { FDictionaryScope.clear(); }
    void AddOrSet(const QString &name, const QVariant &value) override { FDictionaryScope.insert(name, value); }
    QVariant Execute() override;
    QString ToString() const override { return FFormula; }

    static constexpr double Pi = 3.1415926535897932385;

private:
    QMap<QString, QVariant> FDictionaryScope;
    QString FFormula;
};
