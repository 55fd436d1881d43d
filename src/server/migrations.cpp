#include "migrations.h"
#include "db/bulkstatement.h"
#include "db/embeddedfile.h"
#include "db/errors.h"
#include "db/query.h"
#include "db/statementcatalogue.h"
#include "db/transaction.h"
#include <QScopeGuard>
#include <QDateTime>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <optional>
#include <sqlite3.h>

// Conventions of the scripts below:
// - Keys the server assigns are INTEGER PRIMARY KEY (the row id); keys the client computes are the
//   same column type, the difference only matters on SQL Server (IDENTITY or not).
// - Dates are text 'yyyy-MM-dd' / 'yyyy-MM-dd HH:mm:ss', as the query layer binds them.
// - NUM(col) declares a REAL column that refuses text: a number typed with a decimal comma would
//   otherwise be stored as text and silently count as 0 in every SUM. INT(col) likewise for integers.
// - Names get the Ukrainian case-insensitive collation, as the server's default collation compares
//   them; logins and passwords stay binary (case-sensitive). No index is built on a UKR/UKR_CI
//   column: their order comes from the collator library and may change with it.
// - No foreign keys: registration stores -1 for "not chosen" and the dictionaries carry placeholder
//   rows, so referential checks would depend on seed data.
namespace {

const char *const Migration1 = R"SQL(
CREATE TABLE tbl_MainParam (
  id INTEGER PRIMARY KEY,
  status_msg TEXT,
  change_date TEXT,
  time4 TEXT,
  poll TEXT,
  RegTime4 TEXT
);

CREATE TABLE PERSON (
  Person_ID INTEGER PRIMARY KEY,
  Surname TEXT COLLATE UKR_CI,
  Name TEXT COLLATE UKR_CI,
  Patronymic TEXT COLLATE UKR_CI,
  Birth_date TEXT,
  Address TEXT,
  Telephon TEXT,
  Email TEXT,
  Sex_ID INTEGER,
  id_DVZ INTEGER,
  eEmployees1Id INTEGER
);
CREATE INDEX IX_PERSON_eEmployees1Id ON PERSON (eEmployees1Id);

CREATE TABLE AUTORIZACIA (
  Id_aut INTEGER PRIMARY KEY,
  Login TEXT COLLATE BINARY,
  Password TEXT COLLATE BINARY,
  Person_ID INTEGER,
  Restorat TEXT COLLATE BINARY,
  Actuality INTEGER DEFAULT 0
);
CREATE INDEX IX_AUTORIZACIA_Login ON AUTORIZACIA (Login);
CREATE INDEX IX_AUTORIZACIA_Person ON AUTORIZACIA (Person_ID);

CREATE TABLE tbl_user (
  ID INTEGER PRIMARY KEY,
  Login TEXT COLLATE BINARY,
  Pass TEXT COLLATE BINARY,
  Actuality INTEGER DEFAULT 0,
  permissionID INTEGER
);
CREATE INDEX IX_tbl_user_Login ON tbl_user (Login);

CREATE TABLE POSADA (
  Posada_ID INTEGER PRIMARY KEY,
  Person_ID INTEGER,
  Id_DPPU_1 INTEGER,
  Id_DPPU_2 INTEGER,
  Id_DPPU_3 INTEGER,
  Id_DPPU4_2 INTEGER,
  Id_DPPU4_3 INTEGER,
  DOSU_1_ID_SP INTEGER,
  Id_Stavka INTEGER,
  NUM(Stavka2),
  Id_Dostup INTEGER,
  Actuality INTEGER DEFAULT 0
);
CREATE INDEX IX_POSADA_Person ON POSADA (Person_ID);
CREATE INDEX IX_POSADA_Subdivision ON POSADA (DOSU_1_ID_SP);

CREATE TABLE SN (
  ID_SN INTEGER PRIMARY KEY,
  Person_ID INTEGER,
  id_DSN INTEGER,
  id_DSZSK_3 INTEGER
);
CREATE INDEX IX_SN_Person ON SN (Person_ID);

CREATE TABLE SEX (
  Sex_ID INTEGER PRIMARY KEY,
  Sex_name TEXT COLLATE UKR_CI
);

CREATE TABLE DOSTUP (
  Id_Dostup INTEGER PRIMARY KEY,
  Tip_Dostup TEXT COLLATE UKR_CI
);

CREATE TABLE DPPU4_1 (
  id_DPPU4_1 INTEGER PRIMARY KEY,
  T_PPU TEXT COLLATE UKR_CI,
  CodeT_PPU TEXT,
  __STPP TEXT COLLATE UKR_CI
);

CREATE TABLE DPPU4_2 (
  id_DPPU4_2 INTEGER PRIMARY KEY,
  PTPPU TEXT COLLATE UKR_CI,
  CodePTPPU TEXT,
  __SPPP TEXT COLLATE UKR_CI,
  id_DPPU4_1 INTEGER
);
CREATE INDEX IX_DPPU4_2_Group ON DPPU4_2 (id_DPPU4_1);

CREATE TABLE DPPU4_3 (
  id_DPPU4_3 INTEGER PRIMARY KEY,
  __SDPU TEXT COLLATE UKR_CI,
  Code__SDPU TEXT,
  __SSDP TEXT COLLATE UKR_CI,
  id_DPPU4_2 INTEGER
);
CREATE INDEX IX_DPPU4_3_Parent ON DPPU4_3 (id_DPPU4_2);

CREATE TABLE DSZSK_1 (
  Id_DSZSK_1 INTEGER PRIMARY KEY,
  __GNZS TEXT COLLATE UKR_CI,
  Dk__GNZD TEXT
);

CREATE TABLE DSZSK_2 (
  Id_DSZSK_2 INTEGER PRIMARY KEY,
  G_SZSK TEXT COLLATE UKR_CI,
  DkG_SZSK TEXT,
  Id_DSZSK_1 INTEGER
);
CREATE INDEX IX_DSZSK_2_Parent ON DSZSK_2 (Id_DSZSK_1);

CREATE TABLE DSZSK_3 (
  Id_DSZSK_3 INTEGER PRIMARY KEY,
  __SZSK TEXT COLLATE UKR_CI,
  __GNSS TEXT COLLATE UKR_CI,
  __GNSK TEXT COLLATE UKR_CI,
  Id_DSZSK_2 INTEGER
);
CREATE INDEX IX_DSZSK_3_Parent ON DSZSK_3 (Id_DSZSK_2);

CREATE TABLE DVZ (
  Id_DVZ INTEGER PRIMARY KEY,
  __ZV TEXT COLLATE UKR_CI,
  __ZVSP TEXT COLLATE UKR_CI,
  __ZVSU TEXT COLLATE UKR_CI,
  Code__ZV TEXT
);

CREATE TABLE DSN (
  Id_DSN INTEGER PRIMARY KEY,
  __SN TEXT COLLATE UKR_CI,
  __SNSP TEXT COLLATE UKR_CI,
  __SNSU TEXT COLLATE UKR_CI,
  Code__SN TEXT
);

CREATE TABLE DPPU_1 (
  Id_DPPU_1 INTEGER PRIMARY KEY,
  T_PPU TEXT COLLATE UKR_CI,
  __STPP TEXT COLLATE UKR_CI,
  CodeT_PPU TEXT
);

CREATE TABLE DPPU_2 (
  Id_DPPU_2 INTEGER PRIMARY KEY,
  PTPPU TEXT COLLATE UKR_CI,
  __SPPP TEXT COLLATE UKR_CI,
  CodePTPPU TEXT,
  IsVisible INTEGER DEFAULT 0
);

CREATE TABLE DPPU_3 (
  Id_DPPU_3 INTEGER PRIMARY KEY,
  __SDPU TEXT COLLATE UKR_CI,
  __SSDP TEXT COLLATE UKR_CI,
  Code__SDPU TEXT
);

CREATE TABLE STAVKA (
  Stavka_ID INTEGER PRIMARY KEY,
  NUM(Stavka_name)
);

CREATE TABLE DNROK (
  Id_DNROK INTEGER PRIMARY KEY,
  Code__NPRO TEXT,
  __NPRO TEXT COLLATE UKR_CI,
  __KNPR TEXT COLLATE UKR_CI,
  Id_DGZZV_1 INTEGER,
  Id_DGZZV_2 INTEGER,
  __PD TEXT,
  RA TEXT,
  DZ TEXT,
  DNROK_ID_ID INTEGER,
  Id_SPZBD INTEGER
);

CREATE TABLE DSROK (
  Id_DSROK INTEGER PRIMARY KEY,
  Code__SROK TEXT,
  __SROK TEXT COLLATE UKR_CI,
  __SMShR TEXT COLLATE UKR_CI,
  __SShRO TEXT COLLATE UKR_CI,
  __MShRO TEXT COLLATE UKR_CI,
  Id_DNPFZ_1 INTEGER,
  Id_DNPFZ_2 INTEGER,
  __BShRO TEXT,
  __PD TEXT
);

CREATE TABLE DOSU_1 (
  ID_SP INTEGER PRIMARY KEY,
  __SP TEXT COLLATE UKR_CI,
  __SPA TEXT COLLATE UKR_CI,
  __SPSN TEXT COLLATE UKR_CI,
  Code__SP TEXT,
  Topicality INTEGER DEFAULT 0
);

CREATE TABLE DOSU_2 (
  ID INTEGER PRIMARY KEY,
  ID_SP INTEGER,
  ID_SPP INTEGER,
  ID_INST INTEGER
);
CREATE INDEX IX_DOSU_2_Child ON DOSU_2 (ID_SP);
CREATE INDEX IX_DOSU_2_Parent ON DOSU_2 (ID_SPP);

CREATE TABLE NAVMET (
  Id_NAVMET INTEGER PRIMARY KEY,
  Teach_years TEXT,
  Person_ID INTEGER,
  Work_kind_NAVMET TEXT COLLATE UKR_CI,
  Id_NAVMET_1 INTEGER,
  Work_kind TEXT COLLATE UKR_CI,
  Name_Work_kind TEXT COLLATE UKR_CI,
  NUM(Time),
  NUM(Quantity),
  NUM(Quantity_Percent),
  NUM(Result),
  Date_system TEXT,
  Id_SubTree TEXT,
  IsMerovit INTEGER DEFAULT 0,
  Edit_Work TEXT COLLATE UKR_CI,
  NUM(Quantity_edit),
  NUM(Quantity_Percent_edit),
  Data TEXT
);
CREATE INDEX IX_NAVMET_PersonYear ON NAVMET (Person_ID, Teach_years);
CREATE INDEX IX_NAVMET_Kind ON NAVMET (Id_NAVMET_1);

CREATE TABLE ORGVYX (
  Id_ORGVYX INTEGER PRIMARY KEY,
  Teach_years TEXT,
  Person_ID INTEGER,
  Work_kind_ORGVYX TEXT COLLATE UKR_CI,
  Id_ORGVYX_1 INTEGER,
  Work_kind TEXT COLLATE UKR_CI,
  Name_Work_kind TEXT COLLATE UKR_CI,
  NUM(Time),
  NUM(Quantity),
  NUM(Quantity_Percent),
  NUM(Result),
  Date_system TEXT,
  Id_SubTree TEXT,
  IsMerovit INTEGER DEFAULT 0,
  Edit_Work TEXT COLLATE UKR_CI,
  NUM(Quantity_edit),
  NUM(Quantity_Percent_edit),
  Data TEXT
);
CREATE INDEX IX_ORGVYX_PersonYear ON ORGVYX (Person_ID, Teach_years);
CREATE INDEX IX_ORGVYX_Kind ON ORGVYX (Id_ORGVYX_1);

CREATE TABLE NAUINOV (
  Id_NAUINOV INTEGER PRIMARY KEY,
  Teach_years TEXT,
  Person_ID INTEGER,
  Work_kind_NAUINOV TEXT COLLATE UKR_CI,
  Work_kind_NAUINOV_2 TEXT COLLATE UKR_CI,
  Id_NAUINOV_1 INTEGER,
  Work_kind TEXT COLLATE UKR_CI,
  Name_Work_kind TEXT COLLATE UKR_CI,
  NUM(Time),
  NUM(Quantity),
  NUM(Quantity_Percent),
  NUM(Result),
  Date_system TEXT,
  Id_SubTree TEXT,
  IsMerovit INTEGER DEFAULT 0,
  Edit_Work TEXT COLLATE UKR_CI,
  NUM(Quantity_edit),
  NUM(Quantity_Percent_edit),
  Data TEXT
);
CREATE INDEX IX_NAUINOV_PersonYear ON NAUINOV (Person_ID, Teach_years);
CREATE INDEX IX_NAUINOV_Kind ON NAUINOV (Id_NAUINOV_1);

CREATE TABLE NAVMET_1 (
  Id_NAVMET_1 INTEGER PRIMARY KEY,
  Work_kind TEXT COLLATE UKR_CI,
  NUM(Time_1),
  NUM(Time_2),
  Note TEXT,
  InTree INTEGER DEFAULT 0,
  ActualityType INTEGER DEFAULT 0
);
CREATE TABLE ORGVYX_1 (
  Id_ORGVYX_1 INTEGER PRIMARY KEY,
  Work_kind TEXT COLLATE UKR_CI,
  NUM(Time_1),
  NUM(Time_2),
  Note TEXT,
  InTree INTEGER DEFAULT 0,
  ActualityType INTEGER DEFAULT 0
);
CREATE TABLE NAUINOV_1 (
  Id_NAUINOV_1 INTEGER PRIMARY KEY,
  Work_kind TEXT COLLATE UKR_CI,
  NUM(Time_1),
  NUM(Time_2),
  Note TEXT,
  InTree INTEGER DEFAULT 0,
  ActualityType INTEGER DEFAULT 0
);

CREATE TABLE NAVMET_2 (
  Id_NAVMET_2 INTEGER PRIMARY KEY,
  Id_NAVMET_1 INTEGER,
  Id_NAVMETT_1 INTEGER,
  Id_Tree INTEGER
);
CREATE INDEX IX_NAVMET_2_Parent ON NAVMET_2 (Id_NAVMETT_1);
CREATE INDEX IX_NAVMET_2_Kind ON NAVMET_2 (Id_NAVMET_1);
CREATE TABLE ORGVYX_2 (
  Id_ORGVYX_2 INTEGER PRIMARY KEY,
  Id_ORGVYX_1 INTEGER,
  Id_ORGVYXX_1 INTEGER,
  Id_Tree INTEGER
);
CREATE INDEX IX_ORGVYX_2_Parent ON ORGVYX_2 (Id_ORGVYXX_1);
CREATE INDEX IX_ORGVYX_2_Kind ON ORGVYX_2 (Id_ORGVYX_1);
CREATE TABLE NAUINOV_2 (
  Id_NAUINOV_2 INTEGER PRIMARY KEY,
  Id_NAUINOV_1 INTEGER,
  Id_NAUINOVV_1 INTEGER,
  Id_Tree INTEGER
);
CREATE INDEX IX_NAUINOV_2_Parent ON NAUINOV_2 (Id_NAUINOVV_1);
CREATE INDEX IX_NAUINOV_2_Kind ON NAUINOV_2 (Id_NAUINOV_1);

CREATE TABLE REJTING_NPP (
  Id_Rejting INTEGER PRIMARY KEY,
  Id_Person INTEGER,
  Teach_years TEXT,
  NUM(R_n_m),
  NUM(R_n_i),
  NUM(R_o_v),
  NUM(R),
  NUM(K_n_m),
  NUM(K_n_i),
  NUM(K_o_v),
  NUM(Kpk_nm),
  NUM(Kpk_ni),
  NUM(Kpk_ov)
);
CREATE INDEX IX_REJTING_NPP_PersonYear ON REJTING_NPP (Id_Person, Teach_years);
CREATE INDEX IX_REJTING_NPP_Year ON REJTING_NPP (Teach_years);

CREATE TABLE REJTING_KAF (
  Id_kaf INTEGER PRIMARY KEY,
  Id_Person INTEGER,
  Teach_years TEXT,
  NUM(R_kaf)
);
CREATE INDEX IX_REJTING_KAF_PersonYear ON REJTING_KAF (Id_Person, Teach_years);

CREATE TABLE REJTING_ZAVKAF (
  Id_zavkaf INTEGER PRIMARY KEY,
  Id_Person INTEGER,
  Teach_years TEXT,
  NUM(R_zavkaf)
);
CREATE INDEX IX_REJTING_ZAVKAF_PersonYear ON REJTING_ZAVKAF (Id_Person, Teach_years);

CREATE TABLE STAVKA_KAF (
  Id_Stavka_kaf INTEGER PRIMARY KEY,
  DOSU_1_ID_SP INTEGER,
  Teach_years TEXT,
  NUM(Stavka_kaf)
);
CREATE INDEX IX_STAVKA_KAF_SubdivisionYear ON STAVKA_KAF (DOSU_1_ID_SP, Teach_years);

CREATE TABLE OPNAVMET (
  Id_OPNAVMET INTEGER PRIMARY KEY,
  NUM(Variant_1),
  NUM(Variant_2),
  Person_ID INTEGER,
  Id_NAVMET_1 INTEGER,
  Date_system TEXT
);
CREATE INDEX IX_OPNAVMET_PersonKind ON OPNAVMET (Person_ID, Id_NAVMET_1);
CREATE INDEX IX_OPNAVMET_Kind ON OPNAVMET (Id_NAVMET_1);
CREATE TABLE OPNAUINOV (
  Id_OPNAUINOV INTEGER PRIMARY KEY,
  NUM(Variant_1),
  NUM(Variant_2),
  Person_ID INTEGER,
  Id_NAUINOV_1 INTEGER,
  Date_system TEXT
);
CREATE INDEX IX_OPNAUINOV_PersonKind ON OPNAUINOV (Person_ID, Id_NAUINOV_1);
CREATE INDEX IX_OPNAUINOV_Kind ON OPNAUINOV (Id_NAUINOV_1);
CREATE TABLE OPORGVYX (
  Id_OPORGVYX INTEGER PRIMARY KEY,
  NUM(Variant_1),
  NUM(Variant_2),
  Person_ID INTEGER,
  Id_ORGVYX_1 INTEGER,
  Date_system TEXT
);
CREATE INDEX IX_OPORGVYX_PersonKind ON OPORGVYX (Person_ID, Id_ORGVYX_1);
CREATE INDEX IX_OPORGVYX_Kind ON OPORGVYX (Id_ORGVYX_1);

CREATE TABLE RESULT_OPNAVMET (
  Id_RESULT INTEGER PRIMARY KEY,
  NUM(Xsr_1),
  NUM(Xsr_2),
  Id_NAVMET_1 INTEGER,
  Date_system TEXT,
  NUM(RoundXsr_1),
  NUM(RoundXsr_2)
);
CREATE TABLE RESULT_OPNAUINOV (
  Id_RESULT INTEGER PRIMARY KEY,
  NUM(Xsr_1),
  NUM(Xsr_2),
  Id_NAUINOV_1 INTEGER,
  Date_system TEXT,
  NUM(RoundXsr_1),
  NUM(RoundXsr_2)
);
CREATE TABLE RESULT_OPORGVYX (
  Id_RESULT INTEGER PRIMARY KEY,
  NUM(Xsr_1),
  NUM(Xsr_2),
  Id_ORGVYX_1 INTEGER,
  Date_system TEXT,
  NUM(RoundXsr_1),
  NUM(RoundXsr_2)
);

CREATE TABLE Zvit (
  n INTEGER,
  nk INTEGER
);

CREATE TABLE SenvitSubdivisions (
  ID_Subdivision INTEGER PRIMARY KEY,
  Name TEXT COLLATE UKR_CI,
  DOSU1Id INTEGER
);
CREATE TABLE SenvitEmployees (
  ID INTEGER PRIMARY KEY,
  FIO TEXT COLLATE UKR_CI,
  Position TEXT COLLATE UKR_CI,
  ID_Subdivision INTEGER,
  ChangeStatus TEXT,
  ChangeDate TEXT
);
CREATE INDEX IX_SenvitEmployees_Subdivision ON SenvitEmployees (ID_Subdivision);

CREATE TABLE cScientometricData (
  cScientometricDataId INTEGER PRIMARY KEY,
  Posada_ID INTEGER,
  ORCID TEXT,
  ProfileGoogleScholar TEXT,
  ReasonORCID TEXT,
  ReasonProfileGoogleScholar TEXT,
  vcActuality INTEGER DEFAULT 0,
  vcChangeDate TEXT
);
CREATE INDEX IX_cScientometricData_Posada ON cScientometricData (Posada_ID);

CREATE TABLE cScientometricDB (
  cScientometricDBId INTEGER PRIMARY KEY,
  Name TEXT COLLATE UKR_CI,
  IsSystem INTEGER DEFAULT 0,
  vcActuality INTEGER DEFAULT 0
);

CREATE TABLE cCitation (
  cCitationId INTEGER PRIMARY KEY,
  Posada_ID INTEGER,
  cScientometricDBId INTEGER,
  INT(CountDoc),
  INT(Citation),
  INT(hIndex),
  vcActuality INTEGER DEFAULT 0,
  vcChangeDate TEXT
);
CREATE INDEX IX_cCitation_Posada ON cCitation (Posada_ID);

CREATE TABLE BugReport (
  Id_BugReport INTEGER PRIMARY KEY,
  InstanceID TEXT,
  AppName TEXT,
  Version TEXT,
  OSInfo TEXT,
  PersonID TEXT,
  Data BLOB,
  Report TEXT,
  ExceptionMsg TEXT,
  DateInsert TEXT DEFAULT (strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime'))
);

CREATE TABLE SoftUpdate (
  id INTEGER PRIMARY KEY,
  ClassP TEXT,
  Version TEXT,
  Hash TEXT,
  Data BLOB,
  DateAdd TEXT
);
CREATE INDEX IX_SoftUpdate_Program ON SoftUpdate (ClassP, DateAdd);

CREATE TABLE Statistic (
  Id_Statistic INTEGER PRIMARY KEY,
  InstanceID TEXT,
  AppName TEXT,
  Version TEXT,
  ActionCount INTEGER,
  Action TEXT,
  Value TEXT,
  DateInsert TEXT DEFAULT (strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime'))
);

CREATE TABLE SupportSite (
  Id INTEGER PRIMARY KEY,
  PersonId INTEGER,
  TeachYears TEXT,
  NUM(InstSitePoint),
  NUM(CafSitePoint),
  NUM(ThemSitePoint)
);
CREATE INDEX IX_SupportSite_PersonYear ON SupportSite (PersonId, TeachYears);

CREATE TABLE _RT_ProfessionalTraining (
  Id_RT_PT INTEGER PRIMARY KEY,
  ID_SP INTEGER,
  Id_DSROK INTEGER,
  Id_DNROK INTEGER
);
CREATE INDEX IX_RT_ProfessionalTraining_Subdivision ON _RT_ProfessionalTraining (ID_SP);
)SQL";

// Views the statements read. The "leading" post or login of a person is the current one with the
// lowest key, else the lowest key: one row per person, stable from run to run.
const char *const Migration2 = R"SQL(
CREATE VIEW VW_RatingEmployees AS
SELECT pe.Person_ID AS ID,
       trim(ifnull(pe.Surname, '') || ' ' || ifnull(pe.Name, '') || ' ' || ifnull(pe.Patronymic, '')) COLLATE UKR_CI AS FIO,
       d2.PTPPU AS Position,
       substr(CAST(st.Stavka_name AS TEXT), 1, 5) AS Staff,
       CAST(a.Actuality AS TEXT) AS Active,
       a.Login AS Login,
       pe.eEmployees1Id AS eEmployees1Id,
       p.DOSU_1_ID_SP AS DOSU1Id
FROM PERSON pe
LEFT JOIN POSADA p ON p.Posada_ID = (SELECT p2.Posada_ID FROM POSADA p2 WHERE p2.Person_ID = pe.Person_ID
                                     ORDER BY CASE WHEN p2.Actuality = 0 THEN 0 ELSE 1 END, p2.Posada_ID LIMIT 1)
LEFT JOIN DPPU_2 d2 ON d2.Id_DPPU_2 = p.Id_DPPU_2
LEFT JOIN STAVKA st ON st.Stavka_ID = p.Id_Stavka
LEFT JOIN AUTORIZACIA a ON a.Id_aut = (SELECT a2.Id_aut FROM AUTORIZACIA a2 WHERE a2.Person_ID = pe.Person_ID
                                       ORDER BY CASE WHEN a2.Actuality = 0 THEN 0 ELSE 1 END, a2.Id_aut LIMIT 1);

CREATE VIEW VW_SenvitEmployees AS
SELECT e.ID AS ID, e.FIO AS FIO, e.Position AS Position, e.ID_Subdivision AS ID_Subdivision,
       s.DOSU1Id AS DOSU1Id, e.ChangeStatus AS ChangeStatus, e.ChangeDate AS ChangeDate
FROM SenvitEmployees e
LEFT JOIN SenvitSubdivisions s ON s.ID_Subdivision = e.ID_Subdivision;

CREATE VIEW rejting_kafedr AS
SELECT p.DOSU_1_ID_SP AS id_spp, k.Teach_years AS Teach_years, AVG(k.R_kaf) AS rejting
FROM REJTING_KAF k
JOIN POSADA p ON p.Person_ID = k.Id_Person AND p.Id_DPPU_2 IN (5, 6)
WHERE p.DOSU_1_ID_SP IS NOT NULL AND k.R_kaf IS NOT NULL
GROUP BY p.DOSU_1_ID_SP, k.Teach_years;

CREATE VIEW View_Zvit7 AS
SELECT pe.Person_ID AS Person_ID,
       pe.Surname AS Surname, pe.Name AS Name, pe.Patronymic AS Patronymic,
       trim(ifnull(pe.Surname, '') || ' ' || ifnull(pe.Name, '') || ' ' || ifnull(pe.Patronymic, '')) COLLATE UKR_CI AS FIO,
       s.__SP AS __SP, v.__ZV AS __ZV, n.__SN AS __SN, d2.PTPPU AS PTPPU
FROM PERSON pe
LEFT JOIN POSADA p ON p.Posada_ID = (SELECT p2.Posada_ID FROM POSADA p2 WHERE p2.Person_ID = pe.Person_ID
                                     ORDER BY CASE WHEN p2.Actuality = 0 THEN 0 ELSE 1 END, p2.Posada_ID LIMIT 1)
LEFT JOIN DOSU_1 s ON s.ID_SP = p.DOSU_1_ID_SP
LEFT JOIN DPPU_2 d2 ON d2.Id_DPPU_2 = p.Id_DPPU_2
LEFT JOIN DVZ v ON v.Id_DVZ = pe.id_DVZ
LEFT JOIN DSN n ON n.Id_DSN = (SELECT sn.id_DSN FROM SN sn WHERE sn.Person_ID = pe.Person_ID
                               ORDER BY sn.ID_SN LIMIT 1);
)SQL";

// A full recalculation sums each category per person for one year: covering indexes let it read only
// that year instead of scanning every year's records.
const char Migration3[] = R"SQL(
CREATE INDEX IX_NAVMET_YearPerson ON NAVMET (Teach_years, Person_ID, Result);
CREATE INDEX IX_ORGVYX_YearPerson ON ORGVYX (Teach_years, Person_ID, Result);
CREATE INDEX IX_NAUINOV_YearPerson ON NAUINOV (Teach_years, Person_ID, Result);
)SQL";

// One row per key where the program reads one row: rating rows per person and year (the head's
// row stands for the department), department rate totals, site points, one proposal per person and
// kind. The writers check, then insert; a race doubled rows, and the doubles abort batch
// runs ("повертає більше одного значення"). Existing doubles are merged first, deterministically:
// - computed or entered values (ratings, rate totals, site points): the highest row id stays, the
//   row written last, as "the last write wins" between workstations;
// - proposals: the lowest row id stays, the first vote, since a person votes once per kind and the
//   later rows are the ones the rule would have refused;
// Logins stay without a unique key: a renewed login keeps its inactive old row beside the new one,
// and the login reports two active rows itself.
// Rows with a NULL key part are left alone: they collide with nothing.
const char Migration5[] = R"SQL(
DELETE FROM REJTING_NPP WHERE EXISTS (SELECT 1 FROM REJTING_NPP d WHERE d.Id_Person = REJTING_NPP.Id_Person
  AND d.Teach_years = REJTING_NPP.Teach_years AND d.Id_Rejting > REJTING_NPP.Id_Rejting);
DROP INDEX IX_REJTING_NPP_PersonYear;
CREATE UNIQUE INDEX UX_REJTING_NPP_PersonYear ON REJTING_NPP (Id_Person, Teach_years);

DELETE FROM REJTING_KAF WHERE EXISTS (SELECT 1 FROM REJTING_KAF d WHERE d.Id_Person = REJTING_KAF.Id_Person
  AND d.Teach_years = REJTING_KAF.Teach_years AND d.Id_kaf > REJTING_KAF.Id_kaf);
DROP INDEX IX_REJTING_KAF_PersonYear;
CREATE UNIQUE INDEX UX_REJTING_KAF_PersonYear ON REJTING_KAF (Id_Person, Teach_years);

DELETE FROM REJTING_ZAVKAF WHERE EXISTS (SELECT 1 FROM REJTING_ZAVKAF d WHERE d.Id_Person = REJTING_ZAVKAF.Id_Person
  AND d.Teach_years = REJTING_ZAVKAF.Teach_years AND d.Id_zavkaf > REJTING_ZAVKAF.Id_zavkaf);
DROP INDEX IX_REJTING_ZAVKAF_PersonYear;
CREATE UNIQUE INDEX UX_REJTING_ZAVKAF_PersonYear ON REJTING_ZAVKAF (Id_Person, Teach_years);

DELETE FROM STAVKA_KAF WHERE EXISTS (SELECT 1 FROM STAVKA_KAF d WHERE d.DOSU_1_ID_SP = STAVKA_KAF.DOSU_1_ID_SP
  AND d.Teach_years = STAVKA_KAF.Teach_years AND d.Id_Stavka_kaf > STAVKA_KAF.Id_Stavka_kaf);
DROP INDEX IX_STAVKA_KAF_SubdivisionYear;
CREATE UNIQUE INDEX UX_STAVKA_KAF_SubdivisionYear ON STAVKA_KAF (DOSU_1_ID_SP, Teach_years);

DELETE FROM SupportSite WHERE EXISTS (SELECT 1 FROM SupportSite d WHERE d.PersonId = SupportSite.PersonId
  AND d.TeachYears = SupportSite.TeachYears AND d.Id > SupportSite.Id);
DROP INDEX IX_SupportSite_PersonYear;
CREATE UNIQUE INDEX UX_SupportSite_PersonYear ON SupportSite (PersonId, TeachYears);

DELETE FROM OPNAVMET WHERE EXISTS (SELECT 1 FROM OPNAVMET d WHERE d.Person_ID = OPNAVMET.Person_ID
  AND d.Id_NAVMET_1 = OPNAVMET.Id_NAVMET_1 AND d.Id_OPNAVMET < OPNAVMET.Id_OPNAVMET);
DROP INDEX IX_OPNAVMET_PersonKind;
CREATE UNIQUE INDEX UX_OPNAVMET_PersonKind ON OPNAVMET (Person_ID, Id_NAVMET_1);

DELETE FROM OPNAUINOV WHERE EXISTS (SELECT 1 FROM OPNAUINOV d WHERE d.Person_ID = OPNAUINOV.Person_ID
  AND d.Id_NAUINOV_1 = OPNAUINOV.Id_NAUINOV_1 AND d.Id_OPNAUINOV < OPNAUINOV.Id_OPNAUINOV);
DROP INDEX IX_OPNAUINOV_PersonKind;
CREATE UNIQUE INDEX UX_OPNAUINOV_PersonKind ON OPNAUINOV (Person_ID, Id_NAUINOV_1);

DELETE FROM OPORGVYX WHERE EXISTS (SELECT 1 FROM OPORGVYX d WHERE d.Person_ID = OPORGVYX.Person_ID
  AND d.Id_ORGVYX_1 = OPORGVYX.Id_ORGVYX_1 AND d.Id_OPORGVYX < OPORGVYX.Id_OPORGVYX);
DROP INDEX IX_OPORGVYX_PersonKind;
CREATE UNIQUE INDEX UX_OPORGVYX_PersonKind ON OPORGVYX (Person_ID, Id_ORGVYX_1);
)SQL";

// Failed logins and password resets per key (TLoginThrottle): the wait they impose lives here, so a
// restarted client or another workstation cannot clear it.
const char Migration6[] = R"SQL(
CREATE TABLE LoginFailures (
  Scope INTEGER NOT NULL,
  Login TEXT COLLATE BINARY NOT NULL,
  Failures INTEGER NOT NULL DEFAULT 0,
  LastFailure TEXT,
  PRIMARY KEY (Scope, Login)
);
)SQL";

// Published updates carry an Ed25519 signature over product, version and digest; the client starts
// nothing that is unsigned or wrongly signed.
const char Migration7[] = R"SQL(
ALTER TABLE SoftUpdate ADD COLUMN Signature TEXT;
)SQL";

// Who changed what: one row per audited write, chained by SHA-256 (each row's hash covers its
// content and the previous row's hash), so an edit, removal or insertion behind the program's back
// shows when the chain is walked. The unique predecessor makes a forked chain (two writers appending
// after the same row) fail loudly instead of being stored. EntryReopening lets an administrator open
// entry again after the data-entry cut-off for one person or one department until an end date.
const char Migration8[] = R"SQL(
CREATE TABLE AuditLog (
  Id_Audit INTEGER PRIMARY KEY,
  ChangedAt TEXT NOT NULL,
  Login TEXT COLLATE BINARY,
  Actor_ID INTEGER,
  Subject_ID INTEGER,
  Source TEXT,
  TableName TEXT NOT NULL,
  RowKey TEXT NOT NULL,
  Operation TEXT NOT NULL,
  Changes TEXT NOT NULL,
  PrevHash TEXT NOT NULL,
  RowHash TEXT NOT NULL
);
CREATE UNIQUE INDEX UX_AuditLog_Prev ON AuditLog (PrevHash);
CREATE INDEX IX_AuditLog_Row ON AuditLog (TableName, RowKey);
CREATE INDEX IX_AuditLog_Subject ON AuditLog (Subject_ID);

CREATE TABLE EntryReopening (
  Id_Reopening INTEGER PRIMARY KEY,
  Person_ID INTEGER,
  DOSU_1_ID_SP INTEGER,
  Reason TEXT NOT NULL,
  EndDate TEXT NOT NULL,
  OpenedBy TEXT,
  OpenedAt TEXT
);
)SQL";

// The database itself refuses activity records written after the data-entry cut-off (time4 of the
// first tbl_MainParam row, on or after today's date) unless entry was opened again for the record's
// person or a department of one of the person's posts; so a second program is refused as well.
// Confirmation marks (IsMerovit) stay writable: heads confirm after entry has closed.
void Exec(QSqlDatabase &db, const QString &sql);

void CreateCutOffTriggers(QSqlDatabase &db)
{
    const QString closed = QStringLiteral(
        "EXISTS (SELECT 1 FROM tbl_MainParam m WHERE m.id = (SELECT min(id) FROM tbl_MainParam) "
        "AND m.time4 IS NOT NULL AND date(m.time4) IS NOT NULL AND date('now', 'localtime') >= date(m.time4)) "
        "AND NOT EXISTS (SELECT 1 FROM EntryReopening r WHERE date(r.EndDate) >= date('now', 'localtime') "
        "AND (r.Person_ID = %1.Person_ID OR r.DOSU_1_ID_SP IN "
        "(SELECT p.DOSU_1_ID_SP FROM POSADA p WHERE p.Person_ID = %1.Person_ID)))");
    const QString raise = QStringLiteral(
        "BEGIN SELECT RAISE(ABORT, 'Внесення та зміну записів закрито: настав час \"Ч\". "
        "Адміністратор може відкрити внесення для працівника або кафедри.'); END");
    for (const char *t : {"NAVMET", "ORGVYX", "NAUINOV"}) {
        const QString table = QString::fromLatin1(t);
        QString columns = QStringLiteral("Teach_years, Person_ID, Work_kind_%1, Id_%1_1, Work_kind, Name_Work_kind, "
                                         "Time, Quantity, Quantity_Percent, Result, Date_system, Id_SubTree, "
                                         "Edit_Work, Quantity_edit, Quantity_Percent_edit, Data")
                              .arg(table);
        if (table == QLatin1String("NAUINOV"))
            columns += QStringLiteral(", Work_kind_NAUINOV_2");
        Exec(db, QStringLiteral("CREATE TRIGGER TR_%1_CutOffInsert BEFORE INSERT ON %1 WHEN %2 %3")
                     .arg(table, closed.arg(QStringLiteral("NEW")), raise));
        Exec(db, QStringLiteral("CREATE TRIGGER TR_%1_CutOffUpdate BEFORE UPDATE OF %2 ON %1 WHEN (%3) OR (%4) %5")
                     .arg(table, columns, closed.arg(QStringLiteral("NEW")), closed.arg(QStringLiteral("OLD")), raise));
        Exec(db, QStringLiteral("CREATE TRIGGER TR_%1_CutOffDelete BEFORE DELETE ON %1 WHEN %2 %3")
                     .arg(table, closed.arg(QStringLiteral("OLD")), raise));
    }
}


// Why a record has its points: one current row per record with what its form held, the norms it read
// (and the norm set they came from), the expressions and the result; and every norm set a category
// has had, so a record computed before a change is still explained by the norms it used. The first
// norm set of each category is taken from its kind table (SeedNormVersions), here for an existing
// file and after the reference data of a new one.
const char Migration9[] = R"SQL(
CREATE TABLE NormVersion (
  Id_NormVersion INTEGER PRIMARY KEY,
  Category TEXT NOT NULL,
  TeachYearFrom TEXT,
  Login TEXT,
  Made TEXT,
  Note TEXT
);
CREATE INDEX IX_NormVersion_Category ON NormVersion (Category, Id_NormVersion);

CREATE TABLE NormVersionRow (
  Id_NormVersion INTEGER NOT NULL,
  Id_Kind INTEGER NOT NULL,
  Time_1 REAL,
  Time_2 REAL,
  PRIMARY KEY (Id_NormVersion, Id_Kind)
);

CREATE TABLE Provenance (
  Id_Provenance INTEGER PRIMARY KEY,
  Category TEXT NOT NULL,
  Id_Record INTEGER NOT NULL,
  Person_ID INTEGER,
  Teach_years TEXT,
  Id_Kind INTEGER,
  FormName TEXT,
  Inputs TEXT,
  Norms TEXT,
  Id_NormVersion INTEGER,
  NormExpr TEXT,
  ResultExpr TEXT,
  Result REAL,
  ProgramVersion TEXT,
  Login TEXT,
  Made TEXT
);
CREATE UNIQUE INDEX UX_Provenance_Record ON Provenance (Category, Id_Record);
CREATE INDEX IX_Provenance_YearPerson ON Provenance (Teach_years, Person_ID);
)SQL";

// The check of a REAL column, typeof(x) IN ('integer', 'real', 'null'), makes SQLite build a
// temporary table of the three names for every statement that writes the row, once per column:
// several times the cost of the write itself. The two-name complement is compared in place and
// accepts and refuses exactly the same values. Only the stored text of the constraints changes, not
// a byte of the rows, so the table definitions are rewritten in place (the procedure SQLite documents
// for constraint changes) instead of copying every table.
void Exec(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw EDatabaseError(q.lastError().text(), q.lastError().nativeErrorCode(), sql);
}

void RewriteRealChecks(QSqlDatabase &db)
{
    qint64 version = 0;
    {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("PRAGMA schema_version")) || !q.next())
            throw EDatabaseError(QStringLiteral("Не вдалося прочитати версію схеми: ") + q.lastError().text());
        version = q.value(0).toLongLong();
    }
    // A library built "defensive" refuses writes to the schema table; lift that for this change only.
    sqlite3 *handle = SqliteHandleOf(db);
    int defensive = 0;
    if (handle) {
        sqlite3_db_config(handle, SQLITE_DBCONFIG_DEFENSIVE, -1, &defensive);
        sqlite3_db_config(handle, SQLITE_DBCONFIG_DEFENSIVE, 0, nullptr);
    }
    const auto restore = qScopeGuard([&] {
        QSqlQuery(db).exec(QStringLiteral("PRAGMA writable_schema = OFF"));
        if (handle && defensive)
            sqlite3_db_config(handle, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    });
    Exec(db, QStringLiteral("PRAGMA writable_schema = ON"));
    Exec(db, QStringLiteral("UPDATE sqlite_master SET sql = replace(sql, \") IN ('integer', 'real', 'null'))\", "
                            "\") NOT IN ('text', 'blob'))\") WHERE type = 'table' "
                            "AND instr(sql, ') IN (''integer'', ''real'', ''null''))') > 0"));
    // A new schema version makes every connection, this one included, read the definitions again.
    Exec(db, QStringLiteral("PRAGMA schema_version = %1").arg(version + 1));
}

// NUM(col) / INT(col) → a typed column that refuses text values.
QString ExpandTypedColumns(QString script)
{
    static const QRegularExpression num(QStringLiteral(R"(\bNUM\((\w+)\))"));
    static const QRegularExpression integer(QStringLiteral(R"(\bINT\((\w+)\))"));
    script.replace(num, QStringLiteral("\\1 REAL CHECK (typeof(\\1) IN ('integer', 'real', 'null'))"));
    script.replace(integer, QStringLiteral("\\1 INTEGER CHECK (typeof(\\1) IN ('integer', 'null'))"));
    return script;
}

} // namespace

#define KELVARO_SEED_NORMS(C)                                                                               \
    std::pair<const QString &, const QString &>                                                              \
    {                                                                                                        \
        KELVARO_SQL("NormVersions.Seed" #C,                                                                  \
                    "INSERT INTO NormVersion (Category, TeachYearFrom, Login, Made, Note) "                  \
                    "SELECT '" #C "', NULL, :Login, :Made, :Note WHERE NOT EXISTS (SELECT 1 FROM NormVersion " \
                    "WHERE Category = '" #C "') AND EXISTS (SELECT 1 FROM " #C "_1)"),                        \
            KELVARO_SQL("NormVersions.SeedRows" #C,                                                          \
                        "INSERT INTO NormVersionRow (Id_NormVersion, Id_Kind, Time_1, Time_2) "              \
                        "SELECT v.Id_NormVersion, k.Id_" #C "_1, k.Time_1, k.Time_2 FROM NormVersion v, " #C "_1 k " \
                        "WHERE v.Category = '" #C "' AND v.Id_NormVersion = (SELECT MIN(Id_NormVersion) FROM " \
                        "NormVersion WHERE Category = '" #C "') AND NOT EXISTS (SELECT 1 FROM NormVersionRow r " \
                        "WHERE r.Id_NormVersion = v.Id_NormVersion)")                                        \
    }

void SeedNormVersions(QSqlDatabase &db)
{
    static const std::pair<const QString &, const QString &> seeds[] = {
        KELVARO_SEED_NORMS(NAVMET), KELVARO_SEED_NORMS(ORGVYX), KELVARO_SEED_NORMS(NAUINOV)};
    TTransaction tx(db);
    for (const auto &[version, rows] : seeds) {
        TQuery insert(db);
        insert.SetSQL(version);
        insert.Param(QStringLiteral("Login"), QStringLiteral("kelvaro"))
            .Param(QStringLiteral("Made"), QDateTime::currentDateTime())
            .Param(QStringLiteral("Note"), QStringLiteral("Початкові нормативи"));
        insert.ExecSQL();
        TQuery fill(db);
        fill.SetSQL(rows);
        fill.ExecSQL();
    }
    tx.Commit();
}

const QList<TMigration> &TMigrations::All()
{
    static const QList<TMigration> list = {
        {1, QStringLiteral("Таблиці та індекси"), ExpandTypedColumns(QString::fromUtf8(Migration1))},
        {2, QStringLiteral("Представлення"), QString::fromUtf8(Migration2)},
        {3, QStringLiteral("Індекси річних сум"), QString::fromUtf8(Migration3)},
        {4, QStringLiteral("Швидші перевірки числових полів"), QString(), RewriteRealChecks},
        {5, QStringLiteral("Унікальні ключі"), QString::fromUtf8(Migration5)},
        {6, QStringLiteral("Невдалі спроби входу"), QString::fromUtf8(Migration6)},
        {7, QStringLiteral("Підписи оновлень"), QString::fromUtf8(Migration7)},
        {8, QStringLiteral("Журнал змін і закриття внесення"), QString::fromUtf8(Migration8), CreateCutOffTriggers},
        {9, QStringLiteral("Походження балів і версії нормативів"), QString::fromUtf8(Migration9), SeedNormVersions},
    };
    return list;
}

int TMigrations::Version(QSqlDatabase &db)
{
    // Every open reads the version the same way (the newer-schema refusal does it first).
    return TEmbeddedFile::SchemaVersion(db);
}

QStringList TMigrations::SplitScript(const QString &script)
{
    QStringList out;
    QString cur;
    QChar quote;
    bool lineComment = false;
    for (qsizetype i = 0; i < script.size(); ++i) {
        const QChar c = script.at(i);
        if (lineComment) {
            if (c == QLatin1Char('\n'))
                lineComment = false;
            cur += c;
            continue;
        }
        if (!quote.isNull()) {
            cur += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('-') && i + 1 < script.size() && script.at(i + 1) == QLatin1Char('-')) {
            lineComment = true;
        } else if (c == QLatin1Char(';')) {
            if (!cur.trimmed().isEmpty())
                out << cur.trimmed();
            cur.clear();
            continue;
        }
        cur += c;
    }
    if (!cur.trimmed().isEmpty())
        out << cur.trimmed();
    return out;
}

void TMigrations::Apply(QSqlDatabase &db, const QList<TMigration> &migrations)
{
    if (!db.isOpen())
        throw EDatabaseError(QStringLiteral("База даних не відкрита"));
    const int known = migrations.isEmpty() ? 0 : migrations.last().Version;
    const int found = Version(db);
    if (found > known)
        throw EDatabaseError(
            QStringLiteral("База даних має новішу версію схеми (%1), ніж знає ця програма (%2). "
                           "Оновіть програму Кельваро, щоб працювати з цією базою даних.")
                .arg(found)
                .arg(known));
    for (const TMigration &m : migrations) {
        if (m.Version <= found)
            continue;
        // The immediate lock comes first, so two workstations opening a fresh file at once cannot
        // both apply the same migration; the version is read again under the lock.
        std::optional<TTransaction> tx;
        try {
            tx.emplace(db, TTransaction::TLock::Immediate);
        } catch (const EDatabaseError &e) {
            throw EDatabaseError(QStringLiteral("Не вдалося розпочати оновлення бази даних до версії %1: %2")
                                     .arg(m.Version)
                                     .arg(e.Message()),
                                 e.NativeCode(), e.Statement());
        }
        try {
            if (Version(db) >= m.Version) {
                tx->Commit();
                continue;
            }
            Exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS SchemaVersion ("
                                    "Version INTEGER PRIMARY KEY, Description TEXT, Applied TEXT)"));
            for (const QString &stmt : SplitScript(m.Script))
                Exec(db, stmt);
            if (m.Code)
                m.Code(db);
            QSqlQuery q(db);
            q.prepare(QStringLiteral("INSERT INTO SchemaVersion (Version, Description, Applied) VALUES (?, ?, ?)"));
            q.addBindValue(m.Version);
            q.addBindValue(m.Description);
            q.addBindValue(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            if (!q.exec())
                throw EDatabaseError(q.lastError().text(), q.lastError().nativeErrorCode());
            tx->Commit();
        } catch (const EDatabaseError &e) {
            tx->Rollback();
            throw EDatabaseError(QStringLiteral("Не вдалося оновити базу даних до версії %1 (%2): %3")
                                     .arg(m.Version)
                                     .arg(m.Description, e.Message()),
                                 e.NativeCode(), e.Statement());
        }
    }
}
