#pragma once
// The staff survey of norms: what is known about a kind, and a person's own proposal, which is one
// per kind (a unique index guards it; the check and the insert run under one write lock).
#include "activities/kindinfo.h"
#include <QDate>
#include <QList>
#include <QPair>
#include <QVariant>

struct TSurveySummary {
    int Persons = 0;    // "Користувачів всього:"
    int Votes = 0;      // "Голосів:"
    int VotesToday = 0; // "Сьогодні голосів:"
    QList<QPair<double, int>> Main, Secondary; // distinct value, number of proposers, by value
    bool HasOwn = false;
    QVariant OwnMain, OwnSecondary;
};

class TSurvey {
public:
    enum class TAddResult { Added, AlreadyVoted, NoMainValue };
    enum class TSecondaryResult { Added, NoProposal, AlreadyComplete };

    explicit TSurvey(TCategory category) : FCategory(category) {}

    // The writes below refuse a login without a person (EKelvaroError with this text).
    static QString NoPersonText();

    TSurveySummary Summary(int kind, int personId, const QDate &today) const;
    // The proposals of a kind: the main values, and the secondary values that were given.
    QPair<std::vector<double>, std::vector<double>> Values(int kind) const;
    // The kinds that have proposals (drawn bold in the survey's tree).
    QList<int> KindsWithProposals() const;
    // secondary may be Null.
    TAddResult Add(int kind, int personId, const QVariant &main, const QVariant &secondary, const QDate &today);
    // The secondary value of an existing proposal that has none yet.
    TSecondaryResult AddSecondary(int kind, int personId, double secondary);
    // Changes the given values of the person's proposal (a Null one stays); false without a proposal.
    bool Edit(int kind, int personId, const QVariant &main, const QVariant &secondary);

private:
    static void RequirePerson(int personId);
    TCategory FCategory;
};
