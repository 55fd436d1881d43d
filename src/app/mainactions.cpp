/*
 * Holds one static table of every main-window action: its name, caption, optional menu text,
 * shortcut and theme icon. Alongside it are tables listing which action names go into each menu,
 * sub-menu, pop-up menu and tool bar. The main window builds its whole interface from these
 * tables. A person's role set decides which of those names are shown and which may run: RoleItems
 * produces the set, IsAllowed reads it, and RequireAction applies it against the rights captured
 * at login. PostCaption derives the text shown under the greeting from the person's role flags and
 * position codes.
 */
#include "mainactions.h"
#include "access/person.h"
#include "ui/messagedialog.h"
#include <QHash>

namespace {
// Turns a UTF-8 literal into a QString, so the Cyrillic captions in these tables depend on the
// source file being saved as UTF-8.
QString Q(const char *s) { return QString::fromUtf8(s); }
} // namespace

// Built once, on the first call, as a function-local static; every later call returns the same
// list. The entries' order is the order in which the main window creates its actions. MenuText is
// empty except where a menu item must read differently from the action's caption.
const QList<TActionDef> &TMainActions::Catalogue()
{
    // Each entry's fields are, in order: Name, Caption, MenuText, Shortcut, IconName. An empty {}
    // leaves a field default, such as no shortcut.
    static const QList<TActionDef> list = {
        {Q("acConnectToServer"), Q("З’єднування із сервером"), {}, QKeySequence(Q("Ctrl+Q")), Q("network-connect")},
        {Q("acUserAuthorization"), Q("Авторизація"), {}, QKeySequence(Q("Ctrl+A")), Q("dialog-password")},
        {Q("acUserRegistration"), Q("Реєстрація"), {}, {}, Q("contact-new")},
        {Q("acUserEdit"), Q("Редагування"), {}, QKeySequence(Q("Ctrl+E")), Q("document-edit")},
        {Q("acUserDelete"), Q("Видалення"), {}, {}, Q("edit-delete")},
        {Q("acAllowAccess"), Q("Надання доступу"), {}, {}, Q("changes-allow")},
        {Q("acDiscardAccess"), Q("Зміна актуальності"), {}, {}, Q("changes-prevent")},
        {Q("Action30"), Q("Напрям роботи та коефіцієнт н-м роботи"), {}, {}, Q("edit-delete")},
        {Q("Action31"), Q("Напрям роботи та коефіцієнт н-і роботи"), {}, {}, Q("edit-delete")},
        {Q("Action32"), Q("Напрям роботи та коефіцієнт о-в роботи"), {}, {}, Q("edit-delete")},
        {Q("Action33"), Q("Рейтингові значення - R"), {}, {}, Q("edit-delete")},
        {Q("Action26"), Q("Всі дані напрямів робот, коефіцієнти та рейтинг"), {}, {}, Q("edit-delete")},
        {Q("acQuestionScores"), Q("Опитувальні бали"), {}, {}, Q("edit-delete")},
        {Q("acDeleteAll"), Q("Видалити все"), {}, {}, Q("edit-delete")},
        {Q("acCloseSeanse"), Q("Вихід із сеансу"), {}, {}, Q("system-log-out")},
        {Q("acCalculate"), Q("&Обрахувати весь рейтинг"), Q("&Обрахувати весь рейтинг..."), {}, Q("accessories-calculator")},
        // Every record's points computed again from what its form held and its norm set.
        {Q("acReplay"), Q("Перевірка балів"), Q("Перевірка балів..."), {}, Q("system-search")},
        {Q("Action23"), Q("Навчально-методична робота"), {}, QKeySequence(Qt::Key_F2), Q("x-office-document")},
        {Q("Action24"), Q("Науково-інноваційна робота"), {}, QKeySequence(Qt::Key_F3), Q("x-office-document")},
        {Q("Action25"), Q("Організаційно-виховна робота"), {}, QKeySequence(Qt::Key_F4), Q("x-office-document")},
        {Q("Action6"), Q("R - НПП"), {}, {}, Q("accessories-calculator")},
        {Q("Action16"), Q("R - кафедри"), {}, {}, Q("accessories-calculator")},
        {Q("Action17"), Q("R - зав.каф."), {}, {}, Q("accessories-calculator")},
        {Q("Action19"), Q("Рейтинг-лист НПП"), {}, {}, Q("x-office-spreadsheet")},
        {Q("Action20"), Q("Рейтинг-лист НПП кафедри"), {}, {}, Q("x-office-spreadsheet")},
        {Q("Action1"), Q("Рейтинг-лист НПП факультету"), {}, {}, Q("x-office-spreadsheet")},
        {Q("Action11"), Q("Рейтинг-лист НПП Велд \"Орнат\""), Q("Рейтинг-лист НПП  Велд \"Орнат\""), {}, Q("x-office-spreadsheet")},
        {Q("Action12"), Q("Рейтинг-лист НППів кафедри"), {}, {}, Q("x-office-spreadsheet")},
        {Q("Action21"), Q("Рейтинг-лист зав.каф."), {}, {}, Q("x-office-spreadsheet")},
        {Q("Action15"), Q("Гістограма кафедри"), {}, {}, Q("office-chart-bar")},
        {Q("Action14"), Q("Гістограма кафедр факультету/інституту"), {}, {}, Q("office-chart-bar")},
        {Q("Action13"), Q("Гістограма факультетів/інститутів Університету"), {}, {}, Q("office-chart-bar")},
        {Q("Action35"), Q("Гістограмма Університету"), {}, {}, Q("office-chart-bar")},
        {Q("acRepCountUser"), Q("Кількість користувачів"), {}, {}, Q("x-office-spreadsheet")},
        {Q("Action38"), Q("Список НППів кафедри"), {}, {}, Q("system-users")},
        {Q("Action39"), Q("Рейтинг кафедри"), {}, {}, Q("x-office-spreadsheet")},
        // The department rate totals the department rating divides by.
        {Q("acStavkaKaf"), Q("Ставки кафедр"), {}, {}, Q("x-office-spreadsheet")},
        {Q("Action2"), Q("Опитування"), {}, {}, Q("dialog-question")},
        {Q("Action3"), Q("Автоматично"), {}, {}, Q("accessories-calculator")},
        {Q("Action60"), Q("Ручний"), {}, {}, Q("accessories-calculator")},
        {Q("acConfigPanel"), Q("&Налашування панелі"), {}, {}, Q("preferences-system")},
        {Q("acSystemMessage"), Q("Системне повідомлення"), {}, {}, Q("mail-message")},
        {Q("acTimeCH"), Q("Встановлення часу \"Ч\""), {}, {}, Q("x-office-calendar")},
        {Q("acTimeCHQuestion"), Q("Встановлення часу \"Ч\" для опитування"), {}, {}, Q("x-office-calendar")},
        {Q("acTimeCHReg"), Q("Встановлення часу \"Ч\" для реєстрації"), {}, {}, Q("x-office-calendar")},
        // Entry opened again after the cut-off for one person or department.
        {Q("acEntryReopen"), Q("Повторне відкриття внесення"), {}, {}, Q("x-office-calendar")},
        {Q("acConfigureConnection"), Q("Налантування підключення"), {}, {}, Q("preferences-system")},
        {Q("acAdministrate"), Q("&Адміністрування"), {}, {}, Q("preferences-system")},
        {Q("acStatisticReportNo1"), Q("Статистичний звіт №1"), {}, {}, Q("x-office-spreadsheet")},
        {Q("acStatisticReportPost"), Q("Статистичний звіт \"Рейтинг за посадами\""), {}, {}, Q("x-office-spreadsheet")},
        {Q("acDictionaryProfTraining"), Q("Довідник \"Фахова підготовка\""), {}, {}, Q("accessories-dictionary")},
        {Q("Action43"), Q("Кількісна відоміст зареєстрованих користувачів"), {}, {}, Q("x-office-spreadsheet")},
        {Q("Action44"), Q("Динаміка змін бальних оцінок Рейтингів НПП за посадами"), {}, {}, Q("x-office-spreadsheet")},
        {Q("Action45"), Q("Рейтинг підрозділів за напрямками роботи"), {}, {}, Q("x-office-spreadsheet")},
        {Q("Action46"), Q("Кількісна відомість зареєстрованих користувачів"), {}, {}, Q("x-office-spreadsheet")},
        {Q("Action47"), Q("Рейтинговий список кафедр"), {}, {}, Q("x-office-spreadsheet")},
        {Q("Action48"), Q("Рейтинговий список кафедр за напрямами роботи"), {}, {}, Q("x-office-spreadsheet")},
        {Q("Action49"), Q("Звіт №4"), {}, {}, Q("x-office-spreadsheet")},
        {Q("Action50"), Q("Статистика участі НПП в АІС \"Кельваро\" за період"), {}, {}, Q("x-office-spreadsheet")},
        {Q("Action51"), Q("Рейтинговий список завідувачів кафедр"), {}, {}, Q("x-office-spreadsheet")},
        {Q("Action52"), Q("Список НППів кафедри"), {}, {}, Q("system-users")},
        {Q("Action53"), Q("Рейтинговий список НППів за видами роботи"), {}, {}, Q("x-office-spreadsheet")},
        {Q("actStaffRatingUni"), Q("Рейтинг НППів університету"), {}, {}, Q("x-office-spreadsheet")},
        {Q("Action55"), Q("Діаграма"), {}, {}, Q("office-chart-pie")},
        {Q("Action56"), Q("Діаграма факультету"), {}, {}, Q("office-chart-pie")},
        {Q("Action8"), Q("Діаграма за посадою"), {}, {}, Q("office-chart-pie")},
        {Q("Action9"), Q("Діаграма за посадою старший викладач"), {}, {}, Q("office-chart-pie")},
        {Q("Action10"), Q("Діаграма за віком"), {}, {}, Q("office-chart-pie")},
        {Q("actRepQuantRollMater"), Q("Кількісна відомість матеріалів: підручників, навчальних посібників"), {}, {}, Q("x-office-spreadsheet")},
        {Q("acNaukometriaId"), Q("Наукометричні дані - ідентифікатори"), {}, {}, Q("x-office-spreadsheet")},
        {Q("acNaukometriaCit"), Q("Наукометричні дані - цитуання"), {}, {}, Q("x-office-spreadsheet")},
        {Q("acPriemKomis"), Q("&Приймальна комісія"), {}, {}, Q("system-users")},
        {Q("actSuprovSite"), Q("&Супроводження сайту"), {}, {}, Q("applications-internet")},
        {Q("actSenvit"), Q("Сенвіт"), {}, {}, Q("emblem-shared")},
        {Q("actSenvitNPP"), Q("Сенвіт НПП"), {}, {}, Q("emblem-shared")},
        {Q("acSenvitRationg"), Q("&Сенвіт-Рейтинг"), {}, {}, Q("emblem-shared")},
        {Q("actMerovit"), Q("Меровіт"), {}, {}, Q("emblem-default")},
        {Q("acNaukometia"), Q("Наукометричні дані"), {}, {}, Q("x-office-spreadsheet")},
        {Q("acHelp"), Q("Довідка"), {}, QKeySequence(Qt::Key_F1), Q("help-contents")},
        {Q("acAbout"), Q("Про програму"), {}, {}, Q("help-about")},
        {Q("acExit"), Q("Вихід"), {}, {}, Q("application-exit")},
    };
    // The reference stays valid for the whole run, so callers may keep pointers into it.
    return list;
}

// Scans the catalogue in order and returns the first entry whose Name matches. The pointer aims
// into the static list and never dangles. Separator and "menu:" items, or any unknown name, give
// nullptr.
const TActionDef *TMainActions::Find(const QString &name)
{
    for (const TActionDef &d : Catalogue())
        if (d.Name == name)
            return &d;
    return nullptr;
}

// Gives the top-level menus in menu-bar order. Within an item list, "-" becomes a separator and
// "menu:X" is resolved against SubMenus by the name after the prefix. For example,
// "menu:miUserDelete" pulls in the delete sub-menu.
const QList<TMainActions::TContainer> &TMainActions::MainMenu()
{
    static const QList<TContainer> menus = {
        {Q("miAdmin"), Q("&Адміністрування"), {Q("acCalculate"), Q("acReplay"), Q("acStavkaKaf")}},
        {Q("miUser"), Q("Користувач"),
         {Q("acUserAuthorization"), Q("acUserRegistration"), Q("acUserEdit"), Q("acUserDelete"), Q("acAllowAccess"),
          Q("acDiscardAccess"), Q("-"), Q("menu:miUserDelete"), Q("-"), Q("acCloseSeanse")}},
        {Q("miCalculation"), Q("Облік"),
         {Q("Action23"), Q("Action24"), Q("Action25"), Q("Action6"), Q("Action16"), Q("Action17")}},
        {Q("miRepGraph"), Q("Звіти і графіки"),
         {Q("Action19"), Q("Action20"), Q("Action1"), Q("Action11"), Q("-"), Q("Action12"), Q("Action21"),
          Q("acRepCountUser"), Q("Action38"), Q("-"), Q("menu:miGraphRating")}},
        {Q("miData"), Q("Дані"), {Q("Action2"), Q("menu:miDataCalc")}},
        {Q("miSettings"), Q("Налаштування"),
         {Q("acConnectToServer"), Q("acConfigPanel"), Q("-"), Q("acSystemMessage"), Q("acTimeCH"),
          Q("acTimeCHQuestion"), Q("acTimeCHReg"), Q("acEntryReopen"), Q("-"), Q("acConfigureConnection"), Q("acAdministrate"),
          Q("acStatisticReportNo1"), Q("acStatisticReportPost"), Q("acDictionaryProfTraining")}},
        {Q("miRepStat"), Q("Статистичні звіти"),
         {Q("Action43"), Q("Action44"), Q("Action45"), Q("Action46"), Q("Action47"), Q("Action48"), Q("Action49"),
          Q("Action50"), Q("Action51"), Q("Action52"), Q("Action53"), Q("actStaffRatingUni"), Q("Action55"), Q("Action56"),
          Q("Action8"), Q("Action9"), Q("Action10"), Q("actRepQuantRollMater"), Q("acNaukometriaId"),
          Q("acNaukometriaCit")}},
        {Q("miFAQ"), Q("Допомога"), {Q("acHelp"), Q("-"), Q("acAbout"), Q("acExit")}},
    };
    // Names that are missing from the catalogue are skipped when the menu is built, not reported.
    return menus;
}

// These sub-menus are looked up only for the main menu. The pop-up menu resolves its own "menu:"
// items through PopupSubMenus.
const QList<TMainActions::TContainer> &TMainActions::SubMenus()
{
    static const QList<TContainer> menus = {
        {Q("miUserDelete"), Q("Видалити"),
         {Q("Action30"), Q("Action31"), Q("Action32"), Q("Action33"), Q("Action26"), Q("-"), Q("acQuestionScores"),
          Q("-"), Q("acDeleteAll")}},
        {Q("miGraphRating"), Q("Графіки рейтингу"), {Q("Action15"), Q("Action14"), Q("Action13"), Q("Action35")}},
        {Q("miDataCalc"), Q("Обчислення"), {Q("Action3"), Q("Action60")}},
    };
    return menus;
}

// Each entry becomes a sub-menu of the context menu on the client area. Visibility of these
// entries does not depend on the role's item set, only on whether any of their actions is shown.
const QList<TMainActions::TContainer> &TMainActions::PopupMenu()
{
    static const QList<TContainer> menus = {
        {Q("pmUser"), Q("Користувач"),
         {Q("acUserAuthorization"), Q("acUserRegistration"), Q("acUserEdit"), Q("-"), Q("menu:pmUserDelete"), Q("-"),
          Q("acCloseSeanse")}},
        {Q("pmCalculation"), Q("Облік"),
         {Q("Action23"), Q("Action24"), Q("Action25"), Q("Action6"), Q("Action16"), Q("Action17"), Q("Action19"),
          Q("Action15")}},
        {Q("pmData"), Q("Дані"), {Q("Action2")}},
    };
    return menus;
}

// Shorter variant of the delete sub-menu for the pop-up menu. It needs a distinct name because all
// menus share one lookup by name in the window.
const QList<TMainActions::TContainer> &TMainActions::PopupSubMenus()
{
    static const QList<TContainer> menus = {
        {Q("pmUserDelete"), Q("Видалити"), {Q("Action26"), Q("acQuestionScores"), Q("-"), Q("acDeleteAll")}},
    };
    return menus;
}

// Tool-bar items are plain action names only; no separators or sub-menus are expected here.
const QList<TMainActions::TContainer> &TMainActions::ToolBars()
{
    static const QList<TContainer> bars = {
        {Q("tbUser"), Q("Користувач"),
         {Q("acUserAuthorization"), Q("acUserRegistration"), Q("acUserEdit"), Q("acUserDelete"), Q("acAllowAccess"),
          Q("acDiscardAccess"), Q("acCloseSeanse"), Q("acPriemKomis"), Q("actSuprovSite")}},
        {Q("tbGraph"), Q("Графіки"), {Q("Action15"), Q("Action14"), Q("Action13"), Q("Action35")}},
        {Q("tbRating"), Q("Рейтинг"), {Q("Action12"), Q("Action21"), Q("Action38"), Q("Action39")}},
        {Q("tbRatingList"), Q("Рейтинг-листи"), {Q("Action19"), Q("Action20"), Q("Action1"), Q("Action11")}},
        {Q("tbWork"), Q("Облік"),
         {Q("Action23"), Q("Action24"), Q("Action25"), Q("actSenvit"), Q("actSenvitNPP"), Q("acSenvitRationg"),
          Q("actMerovit"), Q("acNaukometia")}},
    };
    return bars;
}

// Returns a fresh set on each call. These items are shown before login, and again after every
// login, in union with RoleItems.
QSet<QString> TMainActions::BaseItems()
{
    return {Q("miUser"), Q("acUserAuthorization"), Q("acCloseSeanse"), Q("tbUser"), Q("miFAQ"), Q("acAbout"),
            Q("acExit")};
}

// Compares the whole set for equality, so only a set holding exactly one of these roles counts, or
// the empty set. For example, {rlAdmin, rlUser} is not a set role; it goes through the per-flag
// branches of RoleItems and gets only what rlUser adds there.
bool TMainActions::IsSetRole(TRoleSet roles)
{
    return roles == TRoleSet() || roles == TRoleSet(rlNone) || roles == TRoleSet(rlAdmin)
        || roles == TRoleSet(rlAdminNMV) || roles == TRoleSet(rlSuperUser4);
}

// Collects names into a set through small lambdas that all write to v by reference. A name added
// twice is stored once, so the lambdas may overlap freely.
QSet<QString> TMainActions::RoleItems(TRoleSet roles)
{
    QSet<QString> v;
    // Inserts each literal, converted by Q, into the result set.
    auto add = [&v](std::initializer_list<const char *> names) {
        for (const char *n : names)
            v.insert(Q(n));
    };
    // Gives the user menu with the edit action.
    auto userEdit = [&] { add({"miUser", "acUserEdit"}); };
    // Report access builds on user editing, then adds the report menu and the department rating
    // list.
    auto userReports = [&] { userEdit(); add({"miRepGraph", "Action20"}); };
    // Adds x together with the rating-graph sub-menu and its department histogram.
    auto graphs = [&](const char *x) { add({x, "miGraphRating", "Action15"}); };
    // Adds x with the staff and head rating lists, the graph sub-menu and two histograms.
    auto lists = [&](const char *x) { add({x, "Action12", "Action21", "miGraphRating", "Action15", "Action14"}); };
    // The manual rating windows: everyone who records work sees "R - НПП"; the department average and
    // the head rating are written for the head, so only heads see those two.
    auto work = [&] { add({"miCalculation", "Action23", "Action24", "Action25", "actMerovit", "Action6", "acNaukometia",
                                "miData", "Action2"}); };
    // Gives the reports menu with the person's own rating list.
    auto ownList = [&] { add({"miRepGraph", "Action19"}); };
    // Adds x, the statistical reports menu and three of its lists.
    auto statLists = [&](const char *x) { add({x, "miRepStat", "Action46", "Action47", "Action48"}); };
    // Adds three tool bars. Whether each one actually shows is still decided by whether it holds a
    // visible action.
    auto bars = [&] { add({"tbRating", "tbRatingList", "tbGraph"}); };

    // Combined role flags take this path, and each flag set adds its own items. The three
    // responsible-for flags are exclusive through else-if: department wins over faculty, and
    // faculty wins over institute. For example, rlRespFaculty|rlUser gets lists("Action1"), the
    // tool bars, and the rlUser items.
    if (!IsSetRole(roles)) {
        // "btnRefreshRating" is a panel part, not an action. The window uses it to show the rating
        // panel's refresh button.
        if (roles & rlRespDepartment) {
            add({"btnRefreshRating"}); userReports(); add({"Action12"}); graphs("Action38"); bars();
        } else if (roles & rlRespFaculty) {
            add({"btnRefreshRating"}); userReports(); lists("Action1"); bars();
        } else if (roles & rlRespInstitute) {
            add({"btnRefreshRating"}); userReports(); lists("Action1"); add({"Action13"}); bars();
        }
        // "HeadFields" makes the rating panel show the head's extra fields. Only heads get the
        // department average and head rating windows (Action16, Action17).
        if (roles & rlHeadDepartment) {
            add({"HeadFields"}); userEdit(); work(); ownList(); add({"Action20", "Action12", "Action16", "Action17"});
            graphs("Action38");
            add({"tbWork"}); bars();
        }
        // Deans get the faculty lists and graphs, plus the same work-entry items as a user.
        if (roles & rlDean) {
            userReports(); lists("Action1"); work(); bars(); add({"tbWork"});
        }
        // Rectors get the university-wide histogram and the user count report on top of the lists.
        if (roles & rlRector) {
            userReports(); add({"Action1"}); lists("Action11");
            add({"Action13", "Action35", "acRepCountUser"}); work(); bars(); add({"tbWork"});
        }
        // Ordinary users get editing, work entry and their own rating list, with only two of the
        // tool bars.
        if (roles & rlUser) {
            userEdit(); work(); ownList(); add({"tbWork", "tbRatingList"});
        }
        // Flag-based sets end here; the exact-set branches below are not consulted.
        return v;
    }
    // Only the exact administrator set reaches this branch. It is the only one given registration,
    // deletion, access changes, settings, recalculation and the statistical reports.
    if (roles == TRoleSet(rlAdmin)) {
        add({"miUser", "acUserRegistration", "acUserDelete", "acAllowAccess", "acDiscardAccess"});
        // graphs("Action11") also brings in the graph sub-menu, which the histograms added next
        // belong to.
        add({"miRepGraph", "Action21", "Action12"}); graphs("Action11"); add({"Action14", "Action13", "Action35", "acRepCountUser"});
        add({"miSettings", "acSystemMessage", "acTimeCH", "acTimeCHQuestion", "acTimeCHReg", "acEntryReopen", "acConfigureConnection",
             "acDictionaryProfTraining"});
        // statLists adds the site-support action together with the statistical reports menu.
        add({"acPriemKomis"}); statLists("actSuprovSite");
        // Report 4 has a window now; it sits with the other statistical reports of the administrator.
        add({"Action49"});
        add({"Action50", "Action51", "Action52", "Action53", "actStaffRatingUni", "Action55", "Action56", "Action8",
             "Action9", "Action10", "actRepQuantRollMater", "acNaukometriaId", "acNaukometriaCit"});
        // The norms computed from the staff survey and the norm viewer are the administrator's.
        add({"miData", "miDataCalc", "Action3", "acAdministrate"});
        // The admin menu's recalculation, score check and department rates are granted only here.
        add({"miAdmin", "acCalculate", "acReplay", "acStavkaKaf", "actSenvit", "actSenvitNPP", "acSenvitRationg"});
        bars(); add({"tbWork"});
    } else if (roles == TRoleSet(rlAdminNMV)) {
        // The NMV administrator gets university-level lists, the university histogram via
        // statLists, and three further statistical lists, without user administration.
        add({"miRepGraph"}); lists("Action11"); add({"Action13"}); statLists("Action35");
        add({"Action51", "Action52", "actStaffRatingUni"}); bars();
    }
    // The empty set and the exact rlNone set fall through both branches and get no items, leaving
    // only the base items.
    return v;
}

// Rebuilds both sets on each call. Panel-part names such as "HeadFields" also pass if the role set
// holds them.
bool TMainActions::IsAllowed(const QString &actionName, TRoleSet roles)
{
    return BaseItems().contains(actionName) || RoleItems(roles).contains(actionName);
}

// Names that SetLockTime4 enables or disables together. These are the registration, editing and
// work-entry windows.
const QStringList &TMainActions::DataEntryActions()
{
    static const QStringList names = {Q("acUserRegistration"), Q("acUserEdit"), Q("Action23"), Q("Action24"),
                                      Q("Action25"), Q("actMerovit"), Q("acNaukometia"), Q("Action6"),
                                      Q("Action16"), Q("Action17")};
    return names;
}

// Needs an active session. It checks the LoginAccessType captured at login, not AccessType, so
// later changes to AccessType during the session do not change what this guard lets through.
bool RequireAction(const QString &actionName, QWidget *parent)
{
    if (GetSession().ActiveSeanse() && TMainActions::IsAllowed(actionName, CurrentPerson().LoginAccessType))
        return true;
    ShowWarning(QStringLiteral("Недостатньо прав для виконання цієї дії"), parent);
    return false;
}

// Each step below may overwrite the caption, so later steps take precedence: first the
// responsible-for flags, then a matching leading position, then the post sub-type. If nothing
// matches, the result is an empty string.
QString PostCaption(TRoleSet roles, int accessSubTypeExt, int accessExt, int postSubType)
{
    QString caption;
    // When several responsible-for flags are set, the last matching assignment wins: institute
    // over faculty over department.
    if (roles & rlRespDepartment)
        caption = Q("Відповідальний за рейтинг по кафедрі");
    if (roles & rlRespFaculty)
        caption = Q("Відповідальний за рейтинг по факультету");
    if (roles & rlRespInstitute)
        caption = Q("Відповідальний за рейтинг по інституту");

    // One leading-position row: the group code, the position code within it, and the caption to
    // show.
    struct TLead {
        int SubType;
        int Access;
        const char *Text;
    };
    // Rows are matched on the pair, not on either code alone. For example, group 3 gives three
    // different deputy captions depending on the position code.
    static const TLead leads[] = {
        {1, 4, "Ректор університету"},
        {2, 5, "Декан факультету"},
        {3, 1, "Заступник декана"},
        {3, 2, "Заступник завідувача кафедри"},
        {3, 3, "Заступник начальника"},
        {4, 6, "Проректор з наукової роботи"},
        {4, 7, "Проректор з науково-педагогічної роботи (навчально-виховна робота)"},
        {4, 8, "Проректор з науково-педагогічної роботи (міжнародні зв’язки)"},
        {4, 9, "Проректор з науково-педагогічної роботи (адміністративно-господарська робота та розвиток "
               "матеріально-технічної бази)"},
        {5, 10, "Перший проректор"},
        {6, 11, "Директор інституту"},
    };
    // Every row is checked and a match replaces the caption. A person with a leading position
    // therefore loses the responsible-for caption.
    for (const TLead &l : leads)
        if (l.SubType == accessSubTypeExt && l.Access == accessExt)
            caption = Q(l.Text);

    // The post sub-type is checked last and wins over everything above. For example, roles with
    // rlRespDepartment, group 2, position 5 and post sub-type 5 end with the head-of-department
    // caption, not the dean's.
    if (postSubType == 5)
        caption = Q("Завідувач кафедри");
    else if (postSubType == 6)
        caption = Q("В.О. завідувача кафедрою");
    else if (postSubType == 3 && accessExt == 2)
        caption = Q("Заступник завідувача кафедри");
    return caption;
}

// Reads the current person's AccessType, which can differ from the rights captured at login once
// it has been changed during the session.
QString GetPostCaption()
{
    const TPerson &p = CurrentPerson();
    return PostCaption(p.AccessType, p.FAccessSubTypeExtID, p.FAccessExtID, p.FPostSubTypeID);
}
