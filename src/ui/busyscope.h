#pragma once
// Waiting indicator around long dictionary work: shown for the lifetime of the scope and closed on
// every path out of it, exceptions included.
#include <QString>

class TBusyScope {
public:
    explicit TBusyScope(const QString &text);
    ~TBusyScope();
    TBusyScope(const TBusyScope &) = delete;
    TBusyScope &operator=(const TBusyScope &) = delete;
    // Replaces the text of the shown indicator.
    void SetText(const QString &text);
};
