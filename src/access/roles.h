#pragma once
// The role set of the logged-in person. Bit numbers are fixed: they are what the main window's
// visibility rules and stored settings speak of.
#include <QFlags>

enum TRole : quint32 {
    rlNone = 1u << 0,
    rlHeadDepartment = 1u << 1,
    rlDean = 1u << 2,
    rlRector = 1u << 3,
    rlRespDepartment = 1u << 4,
    rlRespFaculty = 1u << 5,
    rlRespInstitute = 1u << 6,
    rlUser = 1u << 16,
    rlAdmin = 1u << 17,
    rlAdminNMV = 1u << 18,
    rlSuperUser4 = 1u << 19,
};
Q_DECLARE_FLAGS(TRoleSet, TRole)
Q_DECLARE_OPERATORS_FOR_FLAGS(TRoleSet)
