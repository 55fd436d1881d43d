#pragma once
// Single questions about subdivisions (faculties and departments).
#include "db/coredb.h"
#include "dictionaryelements.h"
#include <memory>

class TSubdivisionInfo : public TCoreDB {
public:
    // The subdivision (ParentID -1), or none when there is no such row. Errors: error box, none.
    std::unique_ptr<TSubdivision> GetSubdivInfoByID(int aID);
    // The subdivision of the person's first post row with its parent from the hierarchy, or none when
    // there is no such person. A person without a post yields identifier 0 and empty texts.
    // Errors pass to the caller.
    std::unique_ptr<TSubdivision> GetSubdivInfoByPersonID(int aPersonID);
    // Number of subdivisions sharing the parent of CafID (CafID included); 0 when CafID has no
    // parent row. Errors: error box, 0.
    int GetSubdivCount(int CafID);
};
