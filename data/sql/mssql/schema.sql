-- Кельваро: the database schema for SQL Server (tables, indexes, views, functions, procedures).
-- Run once in an empty database whose default collation is Cyrillic_General_CI_AS (names compare
-- without regard to case); logins and passwords carry Cyrillic_General_CS_AS explicitly.
-- Mirrors the embedded database's migrations: a schema change goes into both, and the test suite
-- compares the tables and columns of the two.
SET ANSI_NULLS ON;
SET QUOTED_IDENTIFIER ON;
GO

CREATE TABLE dbo.SchemaVersion (
  Version int NOT NULL PRIMARY KEY,
  Description nvarchar(255),
  Applied datetime DEFAULT GETDATE()
);
GO

CREATE TABLE dbo.tbl_MainParam (
  id int NOT NULL IDENTITY(1,1) PRIMARY KEY,
  status_msg nvarchar(max),
  change_date datetime,
  time4 datetime,
  poll datetime,
  RegTime4 datetime
);
GO

CREATE TABLE dbo.PERSON (
  Person_ID int NOT NULL IDENTITY(1,1) PRIMARY KEY,
  Surname nvarchar(255),
  Name nvarchar(255),
  Patronymic nvarchar(255),
  Birth_date datetime,
  Address nvarchar(255),
  Telephon nvarchar(255),
  Email nvarchar(255),
  Sex_ID int,
  id_DVZ int,
  eEmployees1Id int
);
GO

CREATE INDEX IX_PERSON_eEmployees1Id ON dbo.PERSON (eEmployees1Id);
GO

CREATE TABLE dbo.AUTORIZACIA (
  Id_aut int NOT NULL IDENTITY(1,1) PRIMARY KEY,
  Login nvarchar(255) COLLATE Cyrillic_General_CS_AS,
  Password nvarchar(255) COLLATE Cyrillic_General_CS_AS,
  Person_ID int,
  Restorat nvarchar(255) COLLATE Cyrillic_General_CS_AS,
  Actuality int DEFAULT 0
);
GO

CREATE INDEX IX_AUTORIZACIA_Login ON dbo.AUTORIZACIA (Login);
GO

CREATE INDEX IX_AUTORIZACIA_Person ON dbo.AUTORIZACIA (Person_ID);
GO

CREATE TABLE dbo.tbl_user (
  ID int NOT NULL IDENTITY(1,1) PRIMARY KEY,
  Login nvarchar(255) COLLATE Cyrillic_General_CS_AS,
  Pass nvarchar(255) COLLATE Cyrillic_General_CS_AS,
  Actuality int DEFAULT 0,
  permissionID int
);
GO

CREATE INDEX IX_tbl_user_Login ON dbo.tbl_user (Login);
GO

CREATE TABLE dbo.POSADA (
  Posada_ID int NOT NULL IDENTITY(1,1) PRIMARY KEY,
  Person_ID int,
  Id_DPPU_1 int,
  Id_DPPU_2 int,
  Id_DPPU_3 int,
  Id_DPPU4_2 int,
  Id_DPPU4_3 int,
  DOSU_1_ID_SP int,
  Id_Stavka int,
  Stavka2 float,
  Id_Dostup int,
  Actuality int DEFAULT 0
);
GO

CREATE INDEX IX_POSADA_Person ON dbo.POSADA (Person_ID);
GO

CREATE INDEX IX_POSADA_Subdivision ON dbo.POSADA (DOSU_1_ID_SP);
GO

CREATE TABLE dbo.SN (
  ID_SN int NOT NULL IDENTITY(1,1) PRIMARY KEY,
  Person_ID int,
  id_DSN int,
  id_DSZSK_3 int
);
GO

CREATE INDEX IX_SN_Person ON dbo.SN (Person_ID);
GO

CREATE TABLE dbo.SEX (
  Sex_ID int NOT NULL PRIMARY KEY,
  Sex_name nvarchar(255)
);
GO

CREATE TABLE dbo.DOSTUP (
  Id_Dostup int NOT NULL PRIMARY KEY,
  Tip_Dostup nvarchar(255)
);
GO

CREATE TABLE dbo.DPPU4_1 (
  id_DPPU4_1 int NOT NULL PRIMARY KEY,
  T_PPU nvarchar(255),
  CodeT_PPU nvarchar(255),
  __STPP nvarchar(255)
);
GO

CREATE TABLE dbo.DPPU4_2 (
  id_DPPU4_2 int NOT NULL PRIMARY KEY,
  PTPPU nvarchar(255),
  CodePTPPU nvarchar(255),
  __SPPP nvarchar(255),
  id_DPPU4_1 int
);
GO

CREATE INDEX IX_DPPU4_2_Group ON dbo.DPPU4_2 (id_DPPU4_1);
GO

CREATE TABLE dbo.DPPU4_3 (
  id_DPPU4_3 int NOT NULL PRIMARY KEY,
  __SDPU nvarchar(255),
  Code__SDPU nvarchar(255),
  __SSDP nvarchar(255),
  id_DPPU4_2 int
);
GO

CREATE INDEX IX_DPPU4_3_Parent ON dbo.DPPU4_3 (id_DPPU4_2);
GO

CREATE TABLE dbo.DSZSK_1 (
  Id_DSZSK_1 int NOT NULL PRIMARY KEY,
  __GNZS nvarchar(255),
  Dk__GNZD nvarchar(255)
);
GO

CREATE TABLE dbo.DSZSK_2 (
  Id_DSZSK_2 int NOT NULL IDENTITY(1,1) PRIMARY KEY,
  G_SZSK nvarchar(255),
  DkG_SZSK nvarchar(255),
  Id_DSZSK_1 int
);
GO

CREATE INDEX IX_DSZSK_2_Parent ON dbo.DSZSK_2 (Id_DSZSK_1);
GO

CREATE TABLE dbo.DSZSK_3 (
  Id_DSZSK_3 int NOT NULL IDENTITY(1,1) PRIMARY KEY,
  __SZSK nvarchar(255),
  __GNSS nvarchar(255),
  __GNSK nvarchar(255),
  Id_DSZSK_2 int
);
GO

CREATE INDEX IX_DSZSK_3_Parent ON dbo.DSZSK_3 (Id_DSZSK_2);
GO

CREATE TABLE dbo.DVZ (
  Id_DVZ int NOT NULL PRIMARY KEY,
  __ZV nvarchar(255),
  __ZVSP nvarchar(255),
  __ZVSU nvarchar(255),
  Code__ZV nvarchar(255)
);
GO

CREATE TABLE dbo.DSN (
  Id_DSN int NOT NULL PRIMARY KEY,
  __SN nvarchar(255),
  __SNSP nvarchar(255),
  __SNSU nvarchar(255),
  Code__SN nvarchar(255)
);
GO

CREATE TABLE dbo.DPPU_1 (
  Id_DPPU_1 int NOT NULL PRIMARY KEY,
  T_PPU nvarchar(255),
  __STPP nvarchar(255),
  CodeT_PPU nvarchar(255)
);
GO

CREATE TABLE dbo.DPPU_2 (
  Id_DPPU_2 int NOT NULL PRIMARY KEY,
  PTPPU nvarchar(255),
  __SPPP nvarchar(255),
  CodePTPPU nvarchar(255),
  IsVisible int DEFAULT 0
);
GO

CREATE TABLE dbo.DPPU_3 (
  Id_DPPU_3 int NOT NULL PRIMARY KEY,
  __SDPU nvarchar(255),
  __SSDP nvarchar(255),
  Code__SDPU nvarchar(255)
);
GO

CREATE TABLE dbo.STAVKA (
  Stavka_ID int NOT NULL PRIMARY KEY,
  Stavka_name float
);
GO

CREATE TABLE dbo.DNROK (
  Id_DNROK int NOT NULL PRIMARY KEY,
  Code__NPRO nvarchar(255),
  __NPRO nvarchar(255),
  __KNPR nvarchar(255),
  Id_DGZZV_1 int,
  Id_DGZZV_2 int,
  __PD nvarchar(255),
  RA nvarchar(255),
  DZ nvarchar(255),
  DNROK_ID_ID int,
  Id_SPZBD int
);
GO

CREATE TABLE dbo.DSROK (
  Id_DSROK int NOT NULL PRIMARY KEY,
  Code__SROK nvarchar(255),
  __SROK nvarchar(255),
  __SMShR nvarchar(255),
  __SShRO nvarchar(255),
  __MShRO nvarchar(255),
  Id_DNPFZ_1 int,
  Id_DNPFZ_2 int,
  __BShRO nvarchar(255),
  __PD nvarchar(255)
);
GO

CREATE TABLE dbo.DOSU_1 (
  ID_SP int NOT NULL PRIMARY KEY,
  __SP nvarchar(255),
  __SPA nvarchar(255),
  __SPSN nvarchar(255),
  Code__SP nvarchar(255),
  Topicality int DEFAULT 0
);
GO

CREATE TABLE dbo.DOSU_2 (
  ID int NOT NULL IDENTITY(1,1) PRIMARY KEY,
  ID_SP int,
  ID_SPP int,
  ID_INST int
);
GO

CREATE INDEX IX_DOSU_2_Child ON dbo.DOSU_2 (ID_SP);
GO

CREATE INDEX IX_DOSU_2_Parent ON dbo.DOSU_2 (ID_SPP);
GO

CREATE TABLE dbo.NAVMET (
  Id_NAVMET int NOT NULL IDENTITY(1,1) PRIMARY KEY,
  Teach_years varchar(9),
  Person_ID int,
  Work_kind_NAVMET nvarchar(max),
  Id_NAVMET_1 int,
  Work_kind nvarchar(max),
  Name_Work_kind nvarchar(max),
  Time float,
  Quantity float,
  Quantity_Percent float,
  Result float,
  Date_system datetime,
  Id_SubTree nvarchar(10),
  IsMerovit int DEFAULT 0,
  Edit_Work nvarchar(max),
  Quantity_edit float,
  Quantity_Percent_edit float,
  Data datetime
);
GO

CREATE INDEX IX_NAVMET_PersonYear ON dbo.NAVMET (Person_ID, Teach_years);
CREATE INDEX IX_NAVMET_YearPerson ON dbo.NAVMET (Teach_years, Person_ID) INCLUDE (Result);
GO

CREATE INDEX IX_NAVMET_Kind ON dbo.NAVMET (Id_NAVMET_1);
GO

CREATE TABLE dbo.ORGVYX (
  Id_ORGVYX int NOT NULL IDENTITY(1,1) PRIMARY KEY,
  Teach_years varchar(9),
  Person_ID int,
  Work_kind_ORGVYX nvarchar(max),
  Id_ORGVYX_1 int,
  Work_kind nvarchar(max),
  Name_Work_kind nvarchar(max),
  Time float,
  Quantity float,
  Quantity_Percent float,
  Result float,
  Date_system datetime,
  Id_SubTree nvarchar(10),
  IsMerovit int DEFAULT 0,
  Edit_Work nvarchar(max),
  Quantity_edit float,
  Quantity_Percent_edit float,
  Data datetime
);
GO

CREATE INDEX IX_ORGVYX_PersonYear ON dbo.ORGVYX (Person_ID, Teach_years);
CREATE INDEX IX_ORGVYX_YearPerson ON dbo.ORGVYX (Teach_years, Person_ID) INCLUDE (Result);
GO

CREATE INDEX IX_ORGVYX_Kind ON dbo.ORGVYX (Id_ORGVYX_1);
GO

CREATE TABLE dbo.NAUINOV (
  Id_NAUINOV int NOT NULL IDENTITY(1,1) PRIMARY KEY,
  Teach_years varchar(9),
  Person_ID int,
  Work_kind_NAUINOV nvarchar(max),
  Work_kind_NAUINOV_2 nvarchar(max),
  Id_NAUINOV_1 int,
  Work_kind nvarchar(max),
  Name_Work_kind nvarchar(max),
  Time float,
  Quantity float,
  Quantity_Percent float,
  Result float,
  Date_system datetime,
  Id_SubTree nvarchar(10),
  IsMerovit int DEFAULT 0,
  Edit_Work nvarchar(max),
  Quantity_edit float,
  Quantity_Percent_edit float,
  Data datetime
);
GO

CREATE INDEX IX_NAUINOV_PersonYear ON dbo.NAUINOV (Person_ID, Teach_years);
CREATE INDEX IX_NAUINOV_YearPerson ON dbo.NAUINOV (Teach_years, Person_ID) INCLUDE (Result);
GO

CREATE INDEX IX_NAUINOV_Kind ON dbo.NAUINOV (Id_NAUINOV_1);
GO

CREATE TABLE dbo.NAVMET_1 (
  Id_NAVMET_1 int NOT NULL PRIMARY KEY,
  Work_kind nvarchar(max),
  Time_1 float,
  Time_2 float,
  Note nvarchar(max),
  InTree int DEFAULT 0,
  ActualityType int DEFAULT 0
);
GO

CREATE TABLE dbo.ORGVYX_1 (
  Id_ORGVYX_1 int NOT NULL PRIMARY KEY,
  Work_kind nvarchar(max),
  Time_1 float,
  Time_2 float,
  Note nvarchar(max),
  InTree int DEFAULT 0,
  ActualityType int DEFAULT 0
);
GO

CREATE TABLE dbo.NAUINOV_1 (
  Id_NAUINOV_1 int NOT NULL PRIMARY KEY,
  Work_kind nvarchar(max),
  Time_1 float,
  Time_2 float,
  Note nvarchar(max),
  InTree int DEFAULT 0,
  ActualityType int DEFAULT 0
);
GO

CREATE TABLE dbo.NAVMET_2 (
  Id_NAVMET_2 int NOT NULL IDENTITY(1,1) PRIMARY KEY,
  Id_NAVMET_1 int,
  Id_NAVMETT_1 int,
  Id_Tree int
);
GO

CREATE INDEX IX_NAVMET_2_Parent ON dbo.NAVMET_2 (Id_NAVMETT_1);
GO

CREATE INDEX IX_NAVMET_2_Kind ON dbo.NAVMET_2 (Id_NAVMET_1);
GO

CREATE TABLE dbo.ORGVYX_2 (
  Id_ORGVYX_2 int NOT NULL IDENTITY(1,1) PRIMARY KEY,
  Id_ORGVYX_1 int,
  Id_ORGVYXX_1 int,
  Id_Tree int
);
GO

CREATE INDEX IX_ORGVYX_2_Parent ON dbo.ORGVYX_2 (Id_ORGVYXX_1);
GO

CREATE INDEX IX_ORGVYX_2_Kind ON dbo.ORGVYX_2 (Id_ORGVYX_1);
GO

CREATE TABLE dbo.NAUINOV_2 (
  Id_NAUINOV_2 int NOT NULL IDENTITY(1,1) PRIMARY KEY,
  Id_NAUINOV_1 int,
  Id_NAUINOVV_1 int,
  Id_Tree int
);
GO

CREATE INDEX IX_NAUINOV_2_Parent ON dbo.NAUINOV_2 (Id_NAUINOVV_1);
GO

CREATE INDEX IX_NAUINOV_2_Kind ON dbo.NAUINOV_2 (Id_NAUINOV_1);
GO

CREATE TABLE dbo.REJTING_NPP (
  Id_Rejting int NOT NULL IDENTITY(1,1) PRIMARY KEY,
  Id_Person int,
  Teach_years varchar(9),
  R_n_m float,
  R_n_i float,
  R_o_v float,
  R float,
  K_n_m float,
  K_n_i float,
  K_o_v float,
  Kpk_nm float,
  Kpk_ni float,
  Kpk_ov float
);
GO

CREATE UNIQUE INDEX UX_REJTING_NPP_PersonYear ON dbo.REJTING_NPP (Id_Person, Teach_years) WHERE Id_Person IS NOT NULL AND Teach_years IS NOT NULL;
GO

CREATE INDEX IX_REJTING_NPP_Year ON dbo.REJTING_NPP (Teach_years);
GO

CREATE TABLE dbo.REJTING_KAF (
  Id_kaf int NOT NULL IDENTITY(1,1) PRIMARY KEY,
  Id_Person int,
  Teach_years varchar(9),
  R_kaf float
);
GO

CREATE UNIQUE INDEX UX_REJTING_KAF_PersonYear ON dbo.REJTING_KAF (Id_Person, Teach_years) WHERE Id_Person IS NOT NULL AND Teach_years IS NOT NULL;
GO

CREATE TABLE dbo.REJTING_ZAVKAF (
  Id_zavkaf int NOT NULL IDENTITY(1,1) PRIMARY KEY,
  Id_Person int,
  Teach_years varchar(9),
  R_zavkaf float
);
GO

CREATE UNIQUE INDEX UX_REJTING_ZAVKAF_PersonYear ON dbo.REJTING_ZAVKAF (Id_Person, Teach_years) WHERE Id_Person IS NOT NULL AND Teach_years IS NOT NULL;
GO

CREATE TABLE dbo.STAVKA_KAF (
  Id_Stavka_kaf int NOT NULL IDENTITY(1,1) PRIMARY KEY,
  DOSU_1_ID_SP int,
  Teach_years varchar(9),
  Stavka_kaf float
);
GO

CREATE UNIQUE INDEX UX_STAVKA_KAF_SubdivisionYear ON dbo.STAVKA_KAF (DOSU_1_ID_SP, Teach_years) WHERE DOSU_1_ID_SP IS NOT NULL AND Teach_years IS NOT NULL;
GO

CREATE TABLE dbo.OPNAVMET (
  Id_OPNAVMET int NOT NULL IDENTITY(1,1) PRIMARY KEY,
  Variant_1 float,
  Variant_2 float,
  Person_ID int,
  Id_NAVMET_1 int,
  Date_system datetime
);
GO

CREATE UNIQUE INDEX UX_OPNAVMET_PersonKind ON dbo.OPNAVMET (Person_ID, Id_NAVMET_1) WHERE Person_ID IS NOT NULL AND Id_NAVMET_1 IS NOT NULL;
GO

CREATE INDEX IX_OPNAVMET_Kind ON dbo.OPNAVMET (Id_NAVMET_1);
GO

CREATE TABLE dbo.OPNAUINOV (
  Id_OPNAUINOV int NOT NULL IDENTITY(1,1) PRIMARY KEY,
  Variant_1 float,
  Variant_2 float,
  Person_ID int,
  Id_NAUINOV_1 int,
  Date_system datetime
);
GO

CREATE UNIQUE INDEX UX_OPNAUINOV_PersonKind ON dbo.OPNAUINOV (Person_ID, Id_NAUINOV_1) WHERE Person_ID IS NOT NULL AND Id_NAUINOV_1 IS NOT NULL;
GO

CREATE INDEX IX_OPNAUINOV_Kind ON dbo.OPNAUINOV (Id_NAUINOV_1);
GO

CREATE TABLE dbo.OPORGVYX (
  Id_OPORGVYX int NOT NULL IDENTITY(1,1) PRIMARY KEY,
  Variant_1 float,
  Variant_2 float,
  Person_ID int,
  Id_ORGVYX_1 int,
  Date_system datetime
);
GO

CREATE UNIQUE INDEX UX_OPORGVYX_PersonKind ON dbo.OPORGVYX (Person_ID, Id_ORGVYX_1) WHERE Person_ID IS NOT NULL AND Id_ORGVYX_1 IS NOT NULL;
GO

CREATE INDEX IX_OPORGVYX_Kind ON dbo.OPORGVYX (Id_ORGVYX_1);
GO

CREATE TABLE dbo.RESULT_OPNAVMET (
  Id_RESULT int NOT NULL IDENTITY(1,1) PRIMARY KEY,
  Xsr_1 float,
  Xsr_2 float,
  Id_NAVMET_1 int,
  Date_system nvarchar(50),
  RoundXsr_1 float,
  RoundXsr_2 float
);
GO

CREATE TABLE dbo.RESULT_OPNAUINOV (
  Id_RESULT int NOT NULL IDENTITY(1,1) PRIMARY KEY,
  Xsr_1 float,
  Xsr_2 float,
  Id_NAUINOV_1 int,
  Date_system nvarchar(50),
  RoundXsr_1 float,
  RoundXsr_2 float
);
GO

CREATE TABLE dbo.RESULT_OPORGVYX (
  Id_RESULT int NOT NULL IDENTITY(1,1) PRIMARY KEY,
  Xsr_1 float,
  Xsr_2 float,
  Id_ORGVYX_1 int,
  Date_system nvarchar(50),
  RoundXsr_1 float,
  RoundXsr_2 float
);
GO

CREATE TABLE dbo.Zvit (
  n int,
  nk int
);
GO

CREATE TABLE dbo.SenvitSubdivisions (
  ID_Subdivision int NOT NULL PRIMARY KEY,
  Name nvarchar(255),
  DOSU1Id int
);
GO

CREATE TABLE dbo.SenvitEmployees (
  ID int NOT NULL PRIMARY KEY,
  FIO nvarchar(255),
  Position nvarchar(255),
  ID_Subdivision int,
  ChangeStatus nvarchar(255),
  ChangeDate datetime
);
GO

CREATE INDEX IX_SenvitEmployees_Subdivision ON dbo.SenvitEmployees (ID_Subdivision);
GO

CREATE TABLE dbo.cScientometricData (
  cScientometricDataId int NOT NULL IDENTITY(1,1) PRIMARY KEY,
  Posada_ID int,
  ORCID nvarchar(2000),
  ProfileGoogleScholar nvarchar(2000),
  ReasonORCID nvarchar(2000),
  ReasonProfileGoogleScholar nvarchar(2000),
  vcActuality int DEFAULT 0,
  vcChangeDate datetime
);
GO

CREATE INDEX IX_cScientometricData_Posada ON dbo.cScientometricData (Posada_ID);
GO

CREATE TABLE dbo.cScientometricDB (
  cScientometricDBId int NOT NULL IDENTITY(1,1) PRIMARY KEY,
  Name nvarchar(255),
  IsSystem int DEFAULT 0,
  vcActuality int DEFAULT 0
);
GO

CREATE TABLE dbo.cCitation (
  cCitationId int NOT NULL IDENTITY(1,1) PRIMARY KEY,
  Posada_ID int,
  cScientometricDBId int,
  CountDoc int,
  Citation int,
  hIndex int,
  vcActuality int DEFAULT 0,
  vcChangeDate datetime
);
GO

CREATE INDEX IX_cCitation_Posada ON dbo.cCitation (Posada_ID);
GO

CREATE TABLE dbo.BugReport (
  Id_BugReport int NOT NULL IDENTITY(1,1) PRIMARY KEY,
  InstanceID nvarchar(255),
  AppName nvarchar(255),
  Version nvarchar(255),
  OSInfo nvarchar(max),
  PersonID nvarchar(255),
  Data varbinary(max),
  Report nvarchar(max),
  ExceptionMsg nvarchar(max),
  DateInsert datetime DEFAULT GETDATE()
);
GO

CREATE TABLE dbo.SoftUpdate (
  id int NOT NULL IDENTITY(1,1) PRIMARY KEY,
  ClassP nvarchar(255),
  Version nvarchar(255),
  Hash char(64),
  Data varbinary(max),
  DateAdd datetime,
  Signature nvarchar(200)
);
GO

CREATE INDEX IX_SoftUpdate_Program ON dbo.SoftUpdate (ClassP, DateAdd);
GO

CREATE TABLE dbo.Statistic (
  Id_Statistic int NOT NULL IDENTITY(1,1) PRIMARY KEY,
  InstanceID nvarchar(255),
  AppName nvarchar(255),
  Version nvarchar(255),
  ActionCount int,
  Action nvarchar(255),
  Value nvarchar(max),
  DateInsert datetime DEFAULT GETDATE()
);
GO

CREATE TABLE dbo.SupportSite (
  Id int NOT NULL IDENTITY(1,1) PRIMARY KEY,
  PersonId int,
  TeachYears varchar(9),
  InstSitePoint float,
  CafSitePoint float,
  ThemSitePoint float
);
GO

CREATE UNIQUE INDEX UX_SupportSite_PersonYear ON dbo.SupportSite (PersonId, TeachYears) WHERE PersonId IS NOT NULL AND TeachYears IS NOT NULL;
GO

CREATE TABLE dbo._RT_ProfessionalTraining (
  Id_RT_PT int NOT NULL IDENTITY(1,1) PRIMARY KEY,
  ID_SP int,
  Id_DSROK int,
  Id_DNROK int
);
GO

CREATE INDEX IX_RT_ProfessionalTraining_Subdivision ON dbo._RT_ProfessionalTraining (ID_SP);
GO

-- ---------------------------------------------------------------------------------------------
-- Views
-- ---------------------------------------------------------------------------------------------

-- Staff of this database for the links to the external register: one row per person, with the
-- person's leading post (the current one with the lowest key, else the lowest key) and login.
CREATE VIEW dbo.VW_RatingEmployees AS
SELECT pe.Person_ID AS ID,
       LTRIM(RTRIM(ISNULL(pe.Surname, '') + ' ' + ISNULL(pe.Name, '') + ' ' + ISNULL(pe.Patronymic, ''))) AS FIO,
       d2.PTPPU AS Position,
       CAST(st.Stavka_name AS nvarchar(5)) AS Staff,
       CAST(a.Actuality AS nvarchar(1)) AS Active,
       a.Login AS Login,
       pe.eEmployees1Id AS eEmployees1Id,
       p.DOSU_1_ID_SP AS DOSU1Id
FROM dbo.PERSON pe
LEFT JOIN dbo.POSADA p ON p.Posada_ID = (SELECT TOP 1 p2.Posada_ID FROM dbo.POSADA p2 WHERE p2.Person_ID = pe.Person_ID
                                         ORDER BY CASE WHEN p2.Actuality = 0 THEN 0 ELSE 1 END, p2.Posada_ID)
LEFT JOIN dbo.DPPU_2 d2 ON d2.Id_DPPU_2 = p.Id_DPPU_2
LEFT JOIN dbo.STAVKA st ON st.Stavka_ID = p.Id_Stavka
LEFT JOIN dbo.AUTORIZACIA a ON a.Id_aut = (SELECT TOP 1 a2.Id_aut FROM dbo.AUTORIZACIA a2 WHERE a2.Person_ID = pe.Person_ID
                                           ORDER BY CASE WHEN a2.Actuality = 0 THEN 0 ELSE 1 END, a2.Id_aut);
GO

-- Employees of the external staff register, with the department of this database that their unit
-- corresponds to.
CREATE VIEW dbo.VW_SenvitEmployees AS
SELECT e.ID AS ID, e.FIO AS FIO, e.Position AS Position, e.ID_Subdivision AS ID_Subdivision,
       s.DOSU1Id AS DOSU1Id, e.ChangeStatus AS ChangeStatus, e.ChangeDate AS ChangeDate
FROM dbo.SenvitEmployees e
LEFT JOIN dbo.SenvitSubdivisions s ON s.ID_Subdivision = e.ID_Subdivision;
GO

-- Department ratings per year. REJTING_KAF is keyed by the head, so the department is the one in
-- which that person holds a head or acting-head post; id_spp is the department's own id.
CREATE VIEW dbo.rejting_kafedr AS
SELECT p.DOSU_1_ID_SP AS id_spp, k.Teach_years AS Teach_years, AVG(k.R_kaf) AS rejting
FROM dbo.REJTING_KAF k
JOIN dbo.POSADA p ON p.Person_ID = k.Id_Person AND p.Id_DPPU_2 IN (5, 6)
WHERE p.DOSU_1_ID_SP IS NOT NULL AND k.R_kaf IS NOT NULL
GROUP BY p.DOSU_1_ID_SP, k.Teach_years;
GO

-- Per person: department, academic rank, scientific degree and post of the leading post.
CREATE VIEW dbo.View_Zvit7 AS
SELECT pe.Person_ID AS Person_ID,
       pe.Surname AS Surname, pe.Name AS Name, pe.Patronymic AS Patronymic,
       LTRIM(RTRIM(ISNULL(pe.Surname, '') + ' ' + ISNULL(pe.Name, '') + ' ' + ISNULL(pe.Patronymic, ''))) AS FIO,
       s.__SP AS __SP, v.__ZV AS __ZV, n.__SN AS __SN, d2.PTPPU AS PTPPU
FROM dbo.PERSON pe
LEFT JOIN dbo.POSADA p ON p.Posada_ID = (SELECT TOP 1 p2.Posada_ID FROM dbo.POSADA p2 WHERE p2.Person_ID = pe.Person_ID
                                         ORDER BY CASE WHEN p2.Actuality = 0 THEN 0 ELSE 1 END, p2.Posada_ID)
LEFT JOIN dbo.DOSU_1 s ON s.ID_SP = p.DOSU_1_ID_SP
LEFT JOIN dbo.DPPU_2 d2 ON d2.Id_DPPU_2 = p.Id_DPPU_2
LEFT JOIN dbo.DVZ v ON v.Id_DVZ = pe.id_DVZ
LEFT JOIN dbo.DSN n ON n.Id_DSN = (SELECT TOP 1 sn.id_DSN FROM dbo.SN sn WHERE sn.Person_ID = pe.Person_ID ORDER BY sn.ID_SN);
GO

-- ---------------------------------------------------------------------------------------------
-- Functions
-- ---------------------------------------------------------------------------------------------

-- The person's ratings of a year: at most one row, none when the rating was never computed. The
-- department and head ratings are the rows keyed by the person (a head's own), 0 when none.
CREATE FUNCTION dbo.GetRating(@PersonID int, @TeachYear varchar(9))
RETURNS TABLE AS RETURN (
  SELECT TOP 1 n.R_n_m AS R_NAVMET, n.R_n_i AS R_NAUINOV, n.R_o_v AS R_ORGVYX, n.R AS R_Sum,
         ISNULL((SELECT TOP 1 k.R_kaf FROM dbo.REJTING_KAF k
                 WHERE k.Id_Person = n.Id_Person AND k.Teach_years = n.Teach_years ORDER BY k.Id_kaf), 0) AS RatingCaf,
         ISNULL((SELECT TOP 1 z.R_zavkaf FROM dbo.REJTING_ZAVKAF z
                 WHERE z.Id_Person = n.Id_Person AND z.Teach_years = n.Teach_years ORDER BY z.Id_zavkaf), 0) AS RatingZavCaf
  FROM dbo.REJTING_NPP n
  WHERE n.Id_Person = @PersonID AND n.Teach_years = @TeachYear
  ORDER BY n.Id_Rejting
);
GO

-- Records of one category and year for the view windows. Work_kind is the hand-corrected text when
-- there is one, else heading, variant and description joined by '; '; rank numbers the records in
-- the order they were entered; Color is 1 for a record entered before today, 0 for one entered today.
CREATE FUNCTION dbo.GetNMView(@PersonID int, @TeachYears varchar(9))
RETURNS TABLE AS RETURN (
  SELECT t.Id_NAVMET AS ID_NAVMET,
         ROW_NUMBER() OVER (ORDER BY t.Id_NAVMET) AS rank,
         CASE WHEN LTRIM(RTRIM(ISNULL(t.Edit_Work, ''))) <> '' THEN t.Edit_Work
              ELSE SUBSTRING(CASE WHEN ISNULL(t.Work_kind_NAVMET, '') <> '' THEN '; ' + t.Work_kind_NAVMET ELSE '' END
                           + CASE WHEN ISNULL(t.Work_kind, '') <> '' THEN '; ' + t.Work_kind ELSE '' END
                           + CASE WHEN ISNULL(t.Name_Work_kind, '') <> '' THEN '; ' + t.Name_Work_kind ELSE '' END,
                             3, 2147483647) END AS Work_kind,
         t.Time, t.Quantity, t.Result, t.Edit_Work, t.Quantity_edit, t.Quantity_Percent_edit, t.Data, t.IsMerovit,
         CASE WHEN CAST(t.Date_system AS date) >= CAST(GETDATE() AS date) THEN 0 ELSE 1 END AS Color
  FROM dbo.NAVMET t
  WHERE t.Person_ID = @PersonID AND t.Teach_years = @TeachYears
);
GO

CREATE FUNCTION dbo.GetOVView(@PersonID int, @TeachYears varchar(9))
RETURNS TABLE AS RETURN (
  SELECT t.Id_ORGVYX AS ID_ORGVYX,
         ROW_NUMBER() OVER (ORDER BY t.Id_ORGVYX) AS rank,
         CASE WHEN LTRIM(RTRIM(ISNULL(t.Edit_Work, ''))) <> '' THEN t.Edit_Work
              ELSE SUBSTRING(CASE WHEN ISNULL(t.Work_kind_ORGVYX, '') <> '' THEN '; ' + t.Work_kind_ORGVYX ELSE '' END
                           + CASE WHEN ISNULL(t.Work_kind, '') <> '' THEN '; ' + t.Work_kind ELSE '' END
                           + CASE WHEN ISNULL(t.Name_Work_kind, '') <> '' THEN '; ' + t.Name_Work_kind ELSE '' END,
                             3, 2147483647) END AS Work_kind,
         t.Time, t.Quantity, t.Result, t.Edit_Work, t.Quantity_edit, t.Quantity_Percent_edit, t.Data, t.IsMerovit,
         CASE WHEN CAST(t.Date_system AS date) >= CAST(GETDATE() AS date) THEN 0 ELSE 1 END AS Color
  FROM dbo.ORGVYX t
  WHERE t.Person_ID = @PersonID AND t.Teach_years = @TeachYears
);
GO

CREATE FUNCTION dbo.GetNIView(@PersonID int, @TeachYears varchar(9))
RETURNS TABLE AS RETURN (
  SELECT t.Id_NAUINOV AS ID_NAUINOV,
         ROW_NUMBER() OVER (ORDER BY t.Id_NAUINOV) AS rank,
         CASE WHEN LTRIM(RTRIM(ISNULL(t.Edit_Work, ''))) <> '' THEN t.Edit_Work
              ELSE SUBSTRING(CASE WHEN ISNULL(t.Work_kind_NAUINOV, '') <> '' THEN '; ' + t.Work_kind_NAUINOV ELSE '' END
                           + CASE WHEN ISNULL(t.Work_kind_NAUINOV_2, '') <> '' THEN '; ' + t.Work_kind_NAUINOV_2 ELSE '' END
                           + CASE WHEN ISNULL(t.Work_kind, '') <> '' THEN '; ' + t.Work_kind ELSE '' END
                           + CASE WHEN ISNULL(t.Name_Work_kind, '') <> '' THEN '; ' + t.Name_Work_kind ELSE '' END,
                             3, 2147483647) END AS Work_kind,
         t.Time, t.Quantity, t.Result, t.Edit_Work, t.Quantity_edit, t.Quantity_Percent_edit, t.Data, t.IsMerovit,
         CASE WHEN CAST(t.Date_system AS date) >= CAST(GETDATE() AS date) THEN 0 ELSE 1 END AS Color
  FROM dbo.NAUINOV t
  WHERE t.Person_ID = @PersonID AND t.Teach_years = @TeachYears
);
GO

-- Extended-access group of the person's leading position, from the current post rows only, the
-- first by key that names a position. -1: no such post; -2: the position has no known group.
CREATE FUNCTION dbo.fnc_GetAccessExtID(@PersonID int)
RETURNS TABLE AS RETURN (
  SELECT CASE WHEN p.Posada_ID IS NULL THEN -1 WHEN g.id_DPPU4_1 IS NULL THEN -2 ELSE g.id_DPPU4_1 END AS AccessExtID
  FROM (SELECT 1 AS one) o
  LEFT JOIN dbo.POSADA p ON p.Posada_ID = (SELECT TOP 1 p2.Posada_ID FROM dbo.POSADA p2
                                           WHERE p2.Person_ID = @PersonID AND p2.Actuality = 0 AND p2.Id_DPPU4_2 > 0
                                           ORDER BY p2.Posada_ID)
  LEFT JOIN dbo.DPPU4_2 g ON g.id_DPPU4_2 = p.Id_DPPU4_2
);
GO

-- Number of records of one kind per person over all years (report builder): 1 scientific-innovative,
-- 2 teaching-methodological, 3 organisational-educational.
CREATE FUNCTION dbo.Kilkist_robit1(@KindID int)
RETURNS TABLE AS RETURN (
  SELECT Person_ID, COUNT(*) AS Kilkist FROM dbo.NAUINOV WHERE Id_NAUINOV_1 = @KindID AND Person_ID IS NOT NULL GROUP BY Person_ID
);
GO
CREATE FUNCTION dbo.Kilkist_robit2(@KindID int)
RETURNS TABLE AS RETURN (
  SELECT Person_ID, COUNT(*) AS Kilkist FROM dbo.NAVMET WHERE Id_NAVMET_1 = @KindID AND Person_ID IS NOT NULL GROUP BY Person_ID
);
GO
CREATE FUNCTION dbo.Kilkist_robit3(@KindID int)
RETURNS TABLE AS RETURN (
  SELECT Person_ID, COUNT(*) AS Kilkist FROM dbo.ORGVYX WHERE Id_ORGVYX_1 = @KindID AND Person_ID IS NOT NULL GROUP BY Person_ID
);
GO

-- Age in completed years on the last day of the teaching year (31 August of its second year);
-- NULL for a missing birth date or a malformed year.
CREATE FUNCTION dbo.GetYearAtEndOfTeachYear(@BirthDate datetime, @TeachYear varchar(9))
RETURNS int AS
BEGIN
  DECLARE @EndYear int = TRY_CAST(RIGHT(@TeachYear, 4) AS int);
  IF @BirthDate IS NULL OR @EndYear IS NULL OR LEN(@TeachYear) <> 9
    RETURN NULL;
  DECLARE @End date = DATEFROMPARTS(@EndYear, 8, 31);
  DECLARE @Years int = DATEDIFF(year, @BirthDate, @End);
  IF DATEADD(year, @Years, CAST(@BirthDate AS date)) > @End
    SET @Years = @Years - 1;
  RETURN @Years;
END;
GO

-- ---------------------------------------------------------------------------------------------
-- Procedures
-- ---------------------------------------------------------------------------------------------

-- Brings REJTING_NPP, REJTING_KAF and REJTING_ZAVKAF up to date for one person and year, by the
-- rating engine's rules: category sums, their total and coefficients; the department rating (sum of
-- the members' R over the department's rate total) and the head rating (0.3 x department + own R),
-- both rounded to two decimals, halves away from zero. All in one transaction.
CREATE PROCEDURE dbo.SP_CalcRating @PersonID int, @StudyYear varchar(9)
AS
BEGIN
  SET NOCOUNT ON;
  SET XACT_ABORT ON;
  DECLARE @NM float = ISNULL((SELECT SUM(Result) FROM dbo.NAVMET WHERE Person_ID = @PersonID AND Teach_years = @StudyYear), 0);
  DECLARE @NI float = ISNULL((SELECT SUM(Result) FROM dbo.NAUINOV WHERE Person_ID = @PersonID AND Teach_years = @StudyYear), 0);
  DECLARE @OV float = ISNULL((SELECT SUM(Result) FROM dbo.ORGVYX WHERE Person_ID = @PersonID AND Teach_years = @StudyYear), 0);
  DECLARE @R float = @NM + @NI + @OV;
  DECLARE @H int = -1, @D int = -1, @KafRow int = -1, @S float, @T float, @Rkaf float, @RH float, @Rzk float, @n int;

  BEGIN TRANSACTION;

  IF EXISTS (SELECT 1 FROM dbo.REJTING_NPP WHERE Id_Person = @PersonID AND Teach_years = @StudyYear)
    UPDATE dbo.REJTING_NPP
       SET R_n_m = @NM, R_n_i = @NI, R_o_v = @OV, R = @R, K_n_m = @NM * 2.0 / 9, K_n_i = @NI * 2.0 / 9, K_o_v = @OV
     WHERE Id_Person = @PersonID AND Teach_years = @StudyYear;
  ELSE
    INSERT INTO dbo.REJTING_NPP (Id_Person, Teach_years, R_n_m, R_n_i, R_o_v, R, K_n_m, K_n_i, K_o_v)
    VALUES (@PersonID, @StudyYear, @NM, @NI, @OV, @R, @NM * 2.0 / 9, @NI * 2.0 / 9, @OV);

  -- The head of the person's department: a head (5) before an acting head (6).
  SELECT TOP 1 @H = ISNULL(pos.Person_ID, -1)
    FROM dbo.POSADA pos
   WHERE pos.Id_DPPU_2 IN (5, 6)
     AND pos.DOSU_1_ID_SP IN (SELECT pos_in.DOSU_1_ID_SP FROM dbo.POSADA pos_in WHERE pos_in.Person_ID = @PersonID)
   ORDER BY pos.Id_DPPU_2, pos.Posada_ID;

  SELECT TOP 1 @D = ISNULL(DOSU_1_ID_SP, -1) FROM dbo.POSADA
   WHERE Person_ID = CASE WHEN @H > 0 THEN @H ELSE @PersonID END ORDER BY Posada_ID;
  IF @H > 0
    SELECT TOP 1 @KafRow = Id_kaf FROM dbo.REJTING_KAF WHERE Id_Person = @H AND Teach_years = @StudyYear ORDER BY Id_kaf;

  SELECT @S = ISNULL(SUM(REJTING_NPP.R), 0)
    FROM dbo.POSADA
    INNER JOIN dbo.PERSON ON POSADA.Person_ID = PERSON.Person_ID
    INNER JOIN dbo.REJTING_NPP ON PERSON.Person_ID = REJTING_NPP.Id_Person
   WHERE REJTING_NPP.Id_Person IN (SELECT Person_ID FROM dbo.POSADA AS POSADA_1 WHERE DOSU_1_ID_SP = @D)
     AND REJTING_NPP.Teach_years = @StudyYear
     AND POSADA.Actuality = 0;

  SELECT @n = COUNT(*) FROM dbo.STAVKA_KAF WHERE DOSU_1_ID_SP = @D AND Teach_years = @StudyYear;
  IF @n > 1
    THROW 50001, N'Результат повертає більше одного значення.(GetStavkaKaf)', 1;
  SET @T = ISNULL((SELECT ISNULL(Stavka_kaf, 0) FROM dbo.STAVKA_KAF WHERE DOSU_1_ID_SP = @D AND Teach_years = @StudyYear), 0);
  SET @Rkaf = CASE WHEN @T > 0 THEN @S / @T ELSE 0 END;

  IF @H <= 0
  BEGIN
    COMMIT TRANSACTION;
    RETURN;
  END;

  DECLARE @RkafRounded float = CASE WHEN @Rkaf >= 0 THEN FLOOR(@Rkaf / 0.01 + 0.5) * 0.01
                                    ELSE CEILING(@Rkaf / 0.01 - 0.5) * 0.01 END;
  IF @KafRow > 0
    UPDATE dbo.REJTING_KAF SET Id_Person = @H, R_kaf = @RkafRounded WHERE Id_kaf = @KafRow AND Teach_years = @StudyYear;
  ELSE
    INSERT INTO dbo.REJTING_KAF (Id_Person, Teach_years, R_kaf) VALUES (@H, @StudyYear, @RkafRounded);

  SELECT @n = COUNT(*) FROM dbo.REJTING_NPP WHERE Id_Person = @H AND Teach_years = @StudyYear;
  IF @n > 1
    THROW 50002, N'Запит повертає більше одного значення.(GetDoubleValueFormTable)', 1;
  SET @RH = ISNULL((SELECT ISNULL(R, 0) FROM dbo.REJTING_NPP WHERE Id_Person = @H AND Teach_years = @StudyYear), 0);
  SET @Rzk = 0.3 * @Rkaf + @RH;
  DECLARE @RzkRounded float = CASE WHEN @Rzk >= 0 THEN FLOOR(@Rzk / 0.01 + 0.5) * 0.01
                                   ELSE CEILING(@Rzk / 0.01 - 0.5) * 0.01 END;

  IF EXISTS (SELECT 1 FROM dbo.REJTING_ZAVKAF WHERE Id_Person = @H AND Teach_years = @StudyYear)
    UPDATE dbo.REJTING_ZAVKAF SET R_zavkaf = @RzkRounded WHERE Id_Person = @H AND Teach_years = @StudyYear;
  ELSE
  BEGIN
    INSERT INTO dbo.REJTING_ZAVKAF (Id_Person, Teach_years, R_zavkaf) VALUES (@H, @StudyYear, @RzkRounded);
    IF @n = 0
      INSERT INTO dbo.REJTING_NPP (Id_Person, Teach_years, R_n_m, R_n_i, R_o_v, R, K_n_m, K_n_i, K_o_v)
      VALUES (@H, @StudyYear, 0, 0, 0, 0, 0, 0, 0);
  END;

  COMMIT TRANSACTION;
END;
GO

-- Failed logins and password resets per key (the client's login throttle).
CREATE TABLE dbo.LoginFailures (
  Scope int NOT NULL,
  Login nvarchar(255) COLLATE Cyrillic_General_CS_AS NOT NULL,
  Failures int NOT NULL DEFAULT 0,
  LastFailure datetime NULL,
  CONSTRAINT PK_LoginFailures PRIMARY KEY (Scope, Login)
);
GO

-- Who changed what: one row per audited write, chained by SHA-256; the unique predecessor keeps
-- two writers from forking the chain. EntryReopening opens entry after the cut-off again.
CREATE TABLE dbo.AuditLog (
  Id_Audit bigint NOT NULL PRIMARY KEY,
  ChangedAt varchar(19) NOT NULL,
  Login nvarchar(255) COLLATE Cyrillic_General_CS_AS NULL,
  Actor_ID int NULL,
  Subject_ID int NULL,
  Source nvarchar(255) NULL,
  TableName varchar(64) NOT NULL,
  RowKey varchar(64) NOT NULL,
  Operation varchar(1) NOT NULL,
  Changes nvarchar(max) NOT NULL,
  PrevHash varchar(64) NOT NULL,
  RowHash varchar(64) NOT NULL
);
CREATE UNIQUE INDEX UX_AuditLog_Prev ON dbo.AuditLog (PrevHash);
CREATE INDEX IX_AuditLog_Row ON dbo.AuditLog (TableName, RowKey);
CREATE INDEX IX_AuditLog_Subject ON dbo.AuditLog (Subject_ID);
GO

CREATE TABLE dbo.EntryReopening (
  Id_Reopening int IDENTITY(1,1) NOT NULL PRIMARY KEY,
  Person_ID int NULL,
  DOSU_1_ID_SP int NULL,
  Reason nvarchar(max) NOT NULL,
  EndDate date NOT NULL,
  OpenedBy nvarchar(255) NULL,
  OpenedAt datetime NULL
);
GO

-- Records written after the data-entry cut-off are refused unless entry was opened again for the
-- person or one of the person's departments; confirmation marks stay writable.
CREATE TRIGGER dbo.TR_NAVMET_CutOff ON dbo.NAVMET AFTER INSERT, UPDATE, DELETE AS
BEGIN
  SET NOCOUNT ON;
  IF EXISTS (SELECT 1 FROM inserted) AND EXISTS (SELECT 1 FROM deleted) AND NOT (UPDATE([Teach_years]) OR UPDATE([Person_ID]) OR UPDATE([Work_kind_NAVMET]) OR UPDATE([Id_NAVMET_1]) OR UPDATE([Work_kind]) OR UPDATE([Name_Work_kind]) OR UPDATE([Time]) OR UPDATE([Quantity]) OR UPDATE([Quantity_Percent]) OR UPDATE([Result]) OR UPDATE([Date_system]) OR UPDATE([Id_SubTree]) OR UPDATE([Edit_Work]) OR UPDATE([Quantity_edit]) OR UPDATE([Quantity_Percent_edit]) OR UPDATE([Data]))
    RETURN;
  DECLARE @cut date = (SELECT TOP 1 CAST(time4 AS date) FROM dbo.tbl_MainParam ORDER BY id);
  IF @cut IS NULL OR CAST(GETDATE() AS date) < @cut
    RETURN;
  IF EXISTS (SELECT 1 FROM (SELECT Person_ID FROM inserted UNION SELECT Person_ID FROM deleted) w
             WHERE NOT EXISTS (SELECT 1 FROM dbo.EntryReopening r WHERE r.EndDate >= CAST(GETDATE() AS date)
                               AND (r.Person_ID = w.Person_ID OR r.DOSU_1_ID_SP IN
                                    (SELECT p.DOSU_1_ID_SP FROM dbo.POSADA p WHERE p.Person_ID = w.Person_ID))))
  BEGIN
    RAISERROR(N'Внесення та зміну записів закрито: настав час "Ч". Адміністратор може відкрити внесення для працівника або кафедри.', 16, 1);
    ROLLBACK TRANSACTION;
    RETURN;
  END
END
GO

-- Records written after the data-entry cut-off are refused unless entry was opened again for the
-- person or one of the person's departments; confirmation marks stay writable.
CREATE TRIGGER dbo.TR_ORGVYX_CutOff ON dbo.ORGVYX AFTER INSERT, UPDATE, DELETE AS
BEGIN
  SET NOCOUNT ON;
  IF EXISTS (SELECT 1 FROM inserted) AND EXISTS (SELECT 1 FROM deleted) AND NOT (UPDATE([Teach_years]) OR UPDATE([Person_ID]) OR UPDATE([Work_kind_ORGVYX]) OR UPDATE([Id_ORGVYX_1]) OR UPDATE([Work_kind]) OR UPDATE([Name_Work_kind]) OR UPDATE([Time]) OR UPDATE([Quantity]) OR UPDATE([Quantity_Percent]) OR UPDATE([Result]) OR UPDATE([Date_system]) OR UPDATE([Id_SubTree]) OR UPDATE([Edit_Work]) OR UPDATE([Quantity_edit]) OR UPDATE([Quantity_Percent_edit]) OR UPDATE([Data]))
    RETURN;
  DECLARE @cut date = (SELECT TOP 1 CAST(time4 AS date) FROM dbo.tbl_MainParam ORDER BY id);
  IF @cut IS NULL OR CAST(GETDATE() AS date) < @cut
    RETURN;
  IF EXISTS (SELECT 1 FROM (SELECT Person_ID FROM inserted UNION SELECT Person_ID FROM deleted) w
             WHERE NOT EXISTS (SELECT 1 FROM dbo.EntryReopening r WHERE r.EndDate >= CAST(GETDATE() AS date)
                               AND (r.Person_ID = w.Person_ID OR r.DOSU_1_ID_SP IN
                                    (SELECT p.DOSU_1_ID_SP FROM dbo.POSADA p WHERE p.Person_ID = w.Person_ID))))
  BEGIN
    RAISERROR(N'Внесення та зміну записів закрито: настав час "Ч". Адміністратор може відкрити внесення для працівника або кафедри.', 16, 1);
    ROLLBACK TRANSACTION;
    RETURN;
  END
END
GO

-- Records written after the data-entry cut-off are refused unless entry was opened again for the
-- person or one of the person's departments; confirmation marks stay writable.
CREATE TRIGGER dbo.TR_NAUINOV_CutOff ON dbo.NAUINOV AFTER INSERT, UPDATE, DELETE AS
BEGIN
  SET NOCOUNT ON;
  IF EXISTS (SELECT 1 FROM inserted) AND EXISTS (SELECT 1 FROM deleted) AND NOT (UPDATE([Teach_years]) OR UPDATE([Person_ID]) OR UPDATE([Work_kind_NAUINOV]) OR UPDATE([Id_NAUINOV_1]) OR UPDATE([Work_kind]) OR UPDATE([Name_Work_kind]) OR UPDATE([Time]) OR UPDATE([Quantity]) OR UPDATE([Quantity_Percent]) OR UPDATE([Result]) OR UPDATE([Date_system]) OR UPDATE([Id_SubTree]) OR UPDATE([Edit_Work]) OR UPDATE([Quantity_edit]) OR UPDATE([Quantity_Percent_edit]) OR UPDATE([Data]) OR UPDATE([Work_kind_NAUINOV_2]))
    RETURN;
  DECLARE @cut date = (SELECT TOP 1 CAST(time4 AS date) FROM dbo.tbl_MainParam ORDER BY id);
  IF @cut IS NULL OR CAST(GETDATE() AS date) < @cut
    RETURN;
  IF EXISTS (SELECT 1 FROM (SELECT Person_ID FROM inserted UNION SELECT Person_ID FROM deleted) w
             WHERE NOT EXISTS (SELECT 1 FROM dbo.EntryReopening r WHERE r.EndDate >= CAST(GETDATE() AS date)
                               AND (r.Person_ID = w.Person_ID OR r.DOSU_1_ID_SP IN
                                    (SELECT p.DOSU_1_ID_SP FROM dbo.POSADA p WHERE p.Person_ID = w.Person_ID))))
  BEGIN
    RAISERROR(N'Внесення та зміну записів закрито: настав час "Ч". Адміністратор може відкрити внесення для працівника або кафедри.', 16, 1);
    ROLLBACK TRANSACTION;
    RETURN;
  END
END

-- Why a record has its points (one current row per record) and every norm set of a category.
CREATE TABLE dbo.NormVersion (
  Id_NormVersion int NOT NULL IDENTITY(1,1) PRIMARY KEY,
  Category nvarchar(20) NOT NULL,
  TeachYearFrom nvarchar(20) NULL,
  Login nvarchar(255) NULL,
  Made datetime NULL,
  Note nvarchar(max) NULL
);
GO
CREATE INDEX IX_NormVersion_Category ON dbo.NormVersion (Category, Id_NormVersion);
GO

CREATE TABLE dbo.NormVersionRow (
  Id_NormVersion int NOT NULL,
  Id_Kind int NOT NULL,
  Time_1 float NULL,
  Time_2 float NULL,
  CONSTRAINT PK_NormVersionRow PRIMARY KEY (Id_NormVersion, Id_Kind)
);
GO

CREATE TABLE dbo.Provenance (
  Id_Provenance int NOT NULL IDENTITY(1,1) PRIMARY KEY,
  Category nvarchar(20) NOT NULL,
  Id_Record int NOT NULL,
  Person_ID int NULL,
  Teach_years nvarchar(20) NULL,
  Id_Kind int NULL,
  FormName nvarchar(255) NULL,
  Inputs nvarchar(max) NULL,
  Norms nvarchar(max) NULL,
  Id_NormVersion int NULL,
  NormExpr nvarchar(max) NULL,
  ResultExpr nvarchar(max) NULL,
  Result float NULL,
  ProgramVersion nvarchar(50) NULL,
  Login nvarchar(255) NULL,
  Made datetime NULL
);
GO
CREATE UNIQUE INDEX UX_Provenance_Record ON dbo.Provenance (Category, Id_Record);
CREATE INDEX IX_Provenance_YearPerson ON dbo.Provenance (Teach_years, Person_ID);
GO

INSERT INTO dbo.SchemaVersion (Version, Description) VALUES (1, N'Таблиці та індекси');
INSERT INTO dbo.SchemaVersion (Version, Description) VALUES (2, N'Представлення');
INSERT INTO dbo.SchemaVersion (Version, Description) VALUES (3, N'Індекси річних сум');
INSERT INTO dbo.SchemaVersion (Version, Description) VALUES (4, N'Швидші перевірки числових полів');
INSERT INTO dbo.SchemaVersion (Version, Description) VALUES (5, N'Унікальні ключі');
INSERT INTO dbo.SchemaVersion (Version, Description) VALUES (6, N'Невдалі спроби входу');
INSERT INTO dbo.SchemaVersion (Version, Description) VALUES (7, N'Підписи оновлень');
INSERT INTO dbo.SchemaVersion (Version, Description) VALUES (8, N'Журнал змін і закриття внесення');

INSERT INTO dbo.SchemaVersion (Version, Description) VALUES (9, N'Походження балів і версії нормативів');
GO
