// The bridge between the framework's application and the Qt main window.
#include "host/Shell.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QTimer>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

#include "host/AccessibleNames.h"
#include "host/BasicPeers.h"
#include "host/ButtonPeers.h"
#include "host/ChoicePeers.h"
#include "host/DataPeers.h"
#include "host/Dialogs.h"
#include "host/FocusStyle.h"
#include "host/FormPeer.h"
#include "host/GridPeer.h"
#include "host/MainWindow.h"
#include "host/PagePeers.h"
#include "library/Frmpadr.h"
#include "library/Orvane.h"
#include "library/TBtnPesquisa.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/DBText.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/Menu.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/ToolButton.h"

namespace host {

QString WithoutPassword(const std::string& url) {
    QString text = QString::fromStdString(url);
    // postgresql://user:secret@host/db
    text.replace(QRegularExpression(QStringLiteral("(://[^/:@]*):[^@/]*@")),
                 QStringLiteral("\\1:***@"));
    // postgresql://host=... password=secret ...
    text.replace(QRegularExpression(QStringLiteral("(password\\s*=\\s*)('[^']*'|[^\\s&]+)"),
                                    QRegularExpression::CaseInsensitiveOption),
                 QStringLiteral("\\1***"));
    return text;
}

namespace {

// Makes the peer of a control whose class is the one the factory is listed under.
using PeerFactory = std::unique_ptr<Peer> (*)(Shell&, platform::Control&, QWidget*);

template <class Control, class Made>
std::unique_ptr<Peer> MakeAs(Shell& shell, platform::Control& control, QWidget* area) {
    return std::make_unique<Made>(shell, static_cast<Control&>(control), area);
}

template <class Container, bool framed>
std::unique_ptr<Peer> MakePanel(Shell& shell, platform::Control& control, QWidget* area) {
    return std::make_unique<PanelPeer>(shell, static_cast<Container&>(control), area, framed);
}

// The peer of each control class, looked up by the control's own class: a class derived from
// one listed here (a library's control) needs a line of its own, with its base's peer.
const std::unordered_map<std::type_index, PeerFactory>& PeerFactories() {
    static const std::unordered_map<std::type_index, PeerFactory> factories = {
        {typeid(platform::MaskEdit), &MakeAs<platform::MaskEdit, MaskEditPeer>},
        {typeid(platform::Edit), &MakeAs<platform::Edit, EditPeer>},
        {typeid(platform::DBGrid), &MakeAs<platform::DBGrid, GridPeer>},
        {typeid(platform::DBText), &MakeAs<platform::DBText, DBTextPeer>},
        {typeid(platform::DBNavigator), &MakeAs<platform::DBNavigator, DBNavigatorPeer>},
        {typeid(platform::CheckBox), &MakeAs<platform::CheckBox, CheckBoxPeer>},
        {typeid(platform::RadioGroup), &MakeAs<platform::RadioGroup, RadioGroupPeer>},
        {typeid(platform::PageControl), &MakeAs<platform::PageControl, PageControlPeer>},
        {typeid(platform::ToolButton), &MakeAs<platform::ToolButton, ToolButtonPeer>},
        {typeid(library::TBtnPesquisa), &MakeAs<platform::ToolButton, ToolButtonPeer>},
        {typeid(platform::Label), &MakeAs<platform::Control, LabelPeer>},
        {typeid(platform::Panel), &MakePanel<platform::Panel, true>},
        {typeid(platform::TabSheet), &MakePanel<platform::TabSheet, false>},
    };
    return factories;
}

bool RowBeingEntered(const platform::DataSource* source) {
    return source != nullptr && source->DataSet() != nullptr && source->DataSet()->Editing();
}

// Whether a data-aware control among `owner`'s components (at any depth) shows a set in edit
// or insert.
bool EntersRows(const platform::Component& owner) {
    for (std::size_t i = 0; i < owner.ComponentCount(); ++i) {
        const platform::Component* c = owner.Components(i);
        if (const auto* grid = dynamic_cast<const platform::DBGrid*>(c);
            grid != nullptr && RowBeingEntered(grid->GetDataSource()))
            return true;
        if (const auto* text = dynamic_cast<const platform::DBText*>(c);
            text != nullptr && RowBeingEntered(text->GetDataSource()))
            return true;
        if (EntersRows(*c)) return true;
    }
    return false;
}

}  // namespace

Shell::Shell(MainWindow& window, platform::Application& app)
    : window_(window), app_(app), dialogs_(&window) {
    FocusStyle::Install();
    app_.SetDialogs(&dialogs_);
    app_.SetJobs(&jobs_);
    dialogs_.afterError = [this](const std::string& text) { AfterRefusal(text); };
    jobs_.beforeJob = [this] { BeforeJob(); };
    jobs_.afterJob = [this] { AfterJob(); };
    token_ = app_.SubscribeApp([this](const platform::Notification& n) { OnNotify(n); });
    window_.SetCloseGuard([this] { return ConfirmQuit(); });
    window_.onScreenOpened = [this](const ModuleEntry& entry) {
        if (auto* screen = dynamic_cast<library::TfrmPadrao*>(app_.ActiveForm()))
            screen->RecordName = entry.recordName.empty() ? screen->RecordName : entry.recordName;
        window_.ShowMessage(QString::fromStdString(entry.caption) + " aberto.");
    };
    try {
        database_ = WithoutPassword(library::DatabaseURL());
    } catch (const std::exception& e) {
        database_ = QString::fromUtf8(e.what());
    }
    ShowStatus();
    // A click on another child window activates its form in the framework.
    connect(window_.MdiArea(), &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        if (sub == nullptr || Syncing() || JobRunning()) return;
        for (const auto& [component, peer] : peers_) {
            auto* form = dynamic_cast<FormPeer*>(peer.get());
            if (form != nullptr && form->SubWindow() == sub && !form->GetForm().Active())
                form->GetForm().UserActivate();
        }
    });
}

Shell::~Shell() {
    app_.UnsubscribeApp(token_);
    if (app_.Dialogs() == &dialogs_) app_.SetDialogs(nullptr);
    if (&app_.Jobs() == &jobs_) app_.SetJobs(nullptr);
    window_.SetCloseGuard(nullptr);
    window_.onScreenOpened = nullptr;
    byWidget_.clear();
    peers_.clear();
    if (hourGlass_) QApplication::restoreOverrideCursor();
}

Peer* Shell::PeerOf(const platform::Component* component) const {
    const auto found = peers_.find(component);
    return found == peers_.end() ? nullptr : found->second.get();
}

FormPeer* Shell::FormPeerOf(const platform::Form* form) const {
    return dynamic_cast<FormPeer*>(PeerOf(form));
}

void Shell::Adopt(const platform::Component& component, std::unique_ptr<Peer> peer) {
    byWidget_[peer->Widget()] = peer.get();
    for (QWidget* input : peer->InputWidgets()) Watch(input, peer.get());
    peers_[&component] = std::move(peer);
}

void Shell::Watch(QWidget* widget, Peer* peer) {
    byWidget_[widget] = peer;
    widget->installEventFilter(this);
    // A widget deleted by its peer (a radio group rebuilding its buttons) must not linger.
    connect(widget, &QObject::destroyed, this, [this](QObject* gone) { byWidget_.erase(gone); });
}

std::unique_ptr<Peer> Shell::MakePeer(platform::Control& control, QWidget* area) {
    const auto& factories = PeerFactories();
    if (const auto found = factories.find(typeid(control)); found != factories.end())
        return found->second(*this, control, area);
    // A class the table does not name draws as a plain container, or else as a label.
    if (auto* container = dynamic_cast<platform::WinControl*>(&control))
        return std::make_unique<PanelPeer>(*this, *container, area, false);
    return std::make_unique<LabelPeer>(*this, control, area);
}

Peer* Shell::Build(platform::Control& control, QWidget* area) {
    Peer* peer = PeerOf(&control);
    if (peer == nullptr) {
        auto made = MakePeer(control, area);
        peer = made.get();
        Adopt(control, std::move(made));
        if (Peer* parent = PeerOf(control.Parent())) parent->ChildAdded(*peer);
    }
    if (auto* container = dynamic_cast<platform::WinControl*>(&control)) {
        if (QWidget* inner = peer->ChildArea()) {
            for (platform::Control* child : container->Controls()) Build(*child, inner);
        }
    }
    {
        SyncGuard guard(*this);
        peer->UpdateAll();
        peer->ArrangeChildren();
    }
    return peer;
}

FormPeer& Shell::EnsureFormPeer(platform::Form& form) {
    if (FormPeer* existing = FormPeerOf(&form)) return *existing;
    auto made = std::make_unique<FormPeer>(*this, form);
    FormPeer& peer = *made;
    Adopt(form, std::move(made));
    Build(form, peer.ChildArea());
    NameByLabels(*this, form);
    return peer;
}

void Shell::DropForm(platform::Form& form) {
    // Every peer of a control on this form goes, the form's own last (it owns the window).
    for (auto it = peers_.begin(); it != peers_.end();) {
        const auto* control = dynamic_cast<const platform::Control*>(it->first);
        const bool onForm =
            control != nullptr && control != &form && control->ParentForm() == &form;
        if (onForm) {
            std::erase_if(byWidget_,
                          [&](const auto& item) { return item.second == it->second.get(); });
            it = peers_.erase(it);
        } else {
            ++it;
        }
    }
    if (Peer* peer = PeerOf(&form)) {
        std::erase_if(byWidget_, [&](const auto& item) { return item.second == peer; });
        peers_.erase(&form);
    }
}

void Shell::SyncFocus(platform::Form& form) {
    Peer* peer = PeerOf(form.ActiveControl());
    if (peer == nullptr) return;
    QWidget* target = peer->FocusWidget();
    if (QApplication::focusWidget() == target) return;
    SyncGuard guard(*this);
    target->setFocus(Qt::OtherFocusReason);
}

void Shell::ApplyCursor() {
    const bool hourGlass = app_.GetCursor() == platform::Cursor::HourGlass;
    if (hourGlass == hourGlass_) return;
    hourGlass_ = hourGlass;
    if (hourGlass)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void Shell::ShowStatus() {
    // The framework announces each part as it is set, the same text again included. A change
    // of the connection alone says nothing new about the last action: the message shown (a
    // refusal, say) stays.
    const std::string& message = app_.StatusText(platform::StatusPart::Message);
    const std::string& connection = app_.StatusText(platform::StatusPart::Connection);
    const bool connectionNews = connection != shownConnection_;
    if (!message.empty() && (!connectionNews || message != shownMessage_)) {
        window_.ShowMessage(ToQt(message));
        // The screen filters what it read once the read is done: say so after the event.
        QTimer::singleShot(0, this, [this, shown = ToQt(message)] { SayFiltered(shown); });
    }
    shownMessage_ = message;
    shownConnection_ = connection;
    QString server = ToQt(connection);
    if (server.isEmpty()) {
        try {
            server = "Servidor " + ToQt(library::WebWhere());
        } catch (const std::exception& e) {
            server = QString::fromUtf8(e.what());
        }
    }
    window_.ShowConnection(server + " · Banco " + database_);
}

void Shell::SayFiltered(const QString& read) {
    static const QRegularExpression count(QStringLiteral("^(\\d+) .*\\blid[oa]s?\\b"));
    const QRegularExpressionMatch match = count.match(read);
    platform::Form* form = app_.ActiveForm();
    if (window_.Message() != read || !match.hasMatch() || form == nullptr) return;
    for (const auto& [component, peer] : peers_) {
        const auto* grid = dynamic_cast<const platform::DBGrid*>(component);
        if (grid == nullptr || grid->ParentForm() != form || !peer->Widget()->isVisible() ||
            grid->DataSet() == nullptr || !grid->DataSet()->Filtered())
            continue;
        const int shown = grid->DataSet()->RecordCount();
        if (shown >= match.captured(1).toInt()) continue;
        QString text = read;
        if (text.endsWith('.')) text.chop(1);
        window_.ShowMessage(text + "; " + QString::number(shown) +
                            (shown == 1 ? " exibido pelo filtro." : " exibidos pelo filtro."));
        return;
    }
}

void Shell::ShowHint() {
    platform::Form* form = app_.ActiveForm();
    Peer* peer = form != nullptr ? PeerOf(form->ActiveControl()) : nullptr;
    QString hint = peer != nullptr ? peer->InputHint() : QString();
    if (hint.isEmpty() && form != nullptr && form->ActiveControl() != nullptr) {
        if (platform::ToolButton* button = LookUpOf(*form->ActiveControl()))
            hint = "Ctrl+Enter abre a pesquisa (" + ToQt(button->Hint()) + ").";
    }
    window_.ShowHint(hint);
}

void Shell::AfterRefusal(const std::string& text) {
    QString message = ToQt(text).simplified();
    platform::Form* form = app_.ActiveForm();
    if (Peer* peer = form != nullptr ? PeerOf(form->ActiveControl()) : nullptr) {
        SyncGuard guard(*this);
        peer->Refused();
        if (const QString expected = peer->ExpectedForm(); !expected.isEmpty())
            message += " " + expected;
    }
    window_.ShowMessage(message);
}

platform::ToolButton* Shell::LookUpOf(const platform::Control& control) const {
    const platform::Form* form = control.ParentForm();
    if (form == nullptr) return nullptr;
    for (std::size_t i = 0; i < form->ComponentCount(); ++i) {
        auto* button = dynamic_cast<library::TBtnPesquisa*>(form->Components(i));
        if (button != nullptr && button->Associate == &control) return button;
    }
    return nullptr;
}

void Shell::BeforeJob() {
    // A new call to the server: what the last action said is no longer news.
    window_.ShowMessage({});
    caller_ = window_.MdiArea()->activeSubWindow();
    callerFocus_ = QApplication::focusWidget();
}

bool Shell::CarriesForm(const QMdiSubWindow* sub) const {
    for (const auto& [component, peer] : peers_) {
        const auto* form = dynamic_cast<const FormPeer*>(peer.get());
        if (form != nullptr && form->SubWindow() == sub) return true;
    }
    return false;
}

void Shell::AfterJob() {
    // The window system may have moved the activation while the job ran; nobody heard of it,
    // so the window that made the call gets the front and its focus back. A window of the
    // shell's own (import, tie-out) is not a form: the framework's active form stays as is.
    QMdiArea* area = window_.MdiArea();
    SyncGuard guard(*this);
    if (caller_ != nullptr && !CarriesForm(caller_)) {
        if (area->activeSubWindow() != caller_) area->setActiveSubWindow(caller_);
        if (callerFocus_ != nullptr && caller_->isAncestorOf(callerFocus_))
            callerFocus_->setFocus(Qt::OtherFocusReason);
        return;
    }
    platform::Form* form = app_.ActiveForm();
    FormPeer* peer = FormPeerOf(form);
    if (peer == nullptr) return;
    if (peer->SubWindow() != nullptr && area->activeSubWindow() != peer->SubWindow())
        area->setActiveSubWindow(peer->SubWindow());
    SyncFocus(*form);
}

std::vector<std::string> Shell::FormsEnteringRows() const {
    std::vector<std::string> captions;
    for (platform::Form* form : app_.Forms())
        if (form->Visible() && EntersRows(*form)) captions.push_back(form->Caption());
    return captions;
}

bool Shell::ConfirmQuit() {
    if (JobRunning()) return false;
    const auto captions = FormsEnteringRows();
    if (captions.empty()) return true;
    QString names;
    for (const auto& caption : captions)
        names += (names.isEmpty() ? "\"" : ", \"") + ToQt(caption) + "\"";
    return AskYesNo(&window_, "Há um registro sendo digitado em " + names +
                                  ", que ainda não foi gravado.\n\nSair assim mesmo e "
                                  "descartá-lo?");
}

void Shell::OnNotify(const platform::Notification& n) {
    using platform::AppEvent;
    switch (n.event) {
        case AppEvent::FormShown:
        case AppEvent::FormBroughtForward:
        case AppEvent::FormActivated:
            if (n.form != nullptr) {
                SyncGuard guard(*this);
                EnsureFormPeer(*n.form).Present();
            }
            break;
        case AppEvent::FormHidden:
            if (FormPeer* peer = FormPeerOf(n.form)) {
                SyncGuard guard(*this);
                peer->Hidden();
            }
            break;
        case AppEvent::FormReleased:
            if (n.form != nullptr) DropForm(*n.form);
            break;
        case AppEvent::WindowStateChanged:
            if (FormPeer* peer = FormPeerOf(n.form)) {
                SyncGuard guard(*this);
                peer->ShowWindowState();
            }
            break;
        case AppEvent::FocusMoved:
            if (n.form != nullptr && FormPeerOf(n.form) != nullptr) SyncFocus(*n.form);
            ShowHint();
            break;
        case AppEvent::StatusChanged:
            ShowStatus();
            break;
        case AppEvent::CursorChanged:
            ApplyCursor();
            break;
        case AppEvent::PropertyChanged: {
            FormPeer* formPeer = FormPeerOf(n.form);
            if (n.component == nullptr || formPeer == nullptr) break;
            Peer* peer = PeerOf(n.component);
            if (dynamic_cast<platform::MenuItem*>(n.component) != nullptr ||
                dynamic_cast<platform::MainMenu*>(n.component) != nullptr) {
                SyncGuard guard(*this);
                formPeer->MenuChanged(*n.component, n.property);
                break;
            }
            auto* control = dynamic_cast<platform::Control*>(n.component);
            if (peer == nullptr && control != nullptr && n.property == platform::Property::Parent) {
                // A control placed on a shown form after it was built.
                if (Peer* parent = PeerOf(control->Parent()); parent && parent->ChildArea()) {
                    Build(*control, parent->ChildArea());
                    NameByLabels(*this, *control->Parent());
                }
                break;
            }
            if (peer != nullptr) {
                SyncGuard guard(*this);
                peer->Update(n.property);
                if (dynamic_cast<platform::TabSheet*>(n.component) != nullptr) {
                    if (auto* pages = dynamic_cast<PageControlPeer*>(PeerOf(control->Parent())))
                        pages->UpdateTab(*peer);
                }
            }
            if (n.form != nullptr && n.form->ActiveControl() == n.component) ShowHint();
            break;
        }
        case AppEvent::FormCreated:
            break;
    }
}

bool Shell::eventFilter(QObject* watched, QEvent* event) {
    const auto found = byWidget_.find(watched);
    if (found == byWidget_.end()) return QObject::eventFilter(watched, event);
    Peer* peer = found->second;
    platform::Form* form = peer->Control().ParentForm();
    if (form == nullptr) return QObject::eventFilter(watched, event);

    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && (key->modifiers() & Qt::ControlModifier) != 0) {
            // Ctrl+Enter in a field with a look-up button runs it, as on the grids' ellipsis.
            if (platform::ToolButton* button = LookUpOf(peer->Control())) {
                button->Click();
                return true;
            }
        }
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        const bool backward =
            key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier) != 0;
        if (tab && (key->modifiers() & Qt::ControlModifier) == 0 && !peer->WantsTab(backward)) {
            // The framework's focus manager decides where Tab goes (its tab order, its exit
            // events); the Qt focus follows its notification.
            form->UserTab(backward);
            SyncFocus(*form);
            return true;
        }
    } else if (event->type() == QEvent::FocusIn && !Syncing() && !JobRunning()) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        const bool byClick = reason == Qt::MouseFocusReason && !peer->ClickFocuses();
        const bool byUser = byClick || reason == Qt::ShortcutFocusReason ||
                            reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
        if (byUser && form->ActiveControl() != &peer->Control()) peer->Control().UserFocus();
        // A refused move (an exit handler raised) leaves the framework's focus elsewhere.
        if (form->ActiveControl() != &peer->Control()) SyncFocus(*form);
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace host
