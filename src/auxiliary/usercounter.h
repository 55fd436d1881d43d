#pragma once
// Counts of registered persons: all of them, those with a post in the departments below a faculty or
// institute, or with a post in one department. A person with several matching posts counts once.
class TUserCounter {
public:
    static int CountAll();
    static int CountUnder(int facultyId);
    static int CountIn(int departmentId);
};
