/*
 * Turns key presses and hover events of the target item into player actions. eventFilter passes
 * keys to handleKey, which picks the live or the movie map by m_isLive; the live map goes through
 * step and act. These call the bound callback if there is one, emit the matching signal, and then
 * reveal the bar. The target's visibility and focus signals keep isFocused in line with the item.
 */
#include "UI/Player/PlayerInput.h"

#include <QKeyEvent>

namespace {

// The character a key press stands for: its text, or for a press whose text a modifier turned
// into a control character, the letter or digit on the key.
std::optional<char32_t> characterOf(const QKeyEvent &event)
{
    // Decoded to whole code points, so a character outside the basic plane is not cut into
    // surrogates.
    const QList<uint> text = event.text().toUcs4();
    if (!text.isEmpty() && QChar::isPrint(text.first()))
        return char32_t(text.first());
    // Qt's codes for these keys equal the ASCII digits and capitals. Ctrl+L, whose text may be the
    // control character U+000C, thus still yields 'L', which isLetter lowers to match 'l'.
    const int key = event.key();
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return char32_t(key);
    return std::nullopt;
}

bool isLetter(std::optional<char32_t> character, char32_t lower)
{
    return character && QChar::toLower(*character) == lower;
}

} // namespace

PlayerInput::PlayerInput(QObject *parent)
    : QObject(parent)
{ }

PlayerInput::~PlayerInput()
{
    if (m_target)
        m_target->removeEventFilter(this);
}

void PlayerInput::bind(std::optional<LiveKeys> live, std::function<void(int)> seek, std::function<void()> reveal)
{
    // liveChanged goes out before the callbacks below are replaced, so a listener that sends a key
    // at once still reaches the old ones.
    setLive(live.has_value());
    m_live = std::move(live);
    m_seek = std::move(seek);
    m_reveal = std::move(reveal);
}

void PlayerInput::setTarget(QQuickItem *target)
{
    if (target == m_target)
        return;
    // The old item must lose both the filter and its connections, or its focus changes would go on
    // setting isFocused.
    if (m_target) {
        m_target->removeEventFilter(this);
        disconnect(m_visibleConnection);
        disconnect(m_focusConnection);
    }
    m_target = target;
    if (target) {
        target->setActiveFocusOnTab(true);
        target->setAcceptHoverEvents(true);
        target->installEventFilter(this);
        m_visibleConnection = connect(target, &QQuickItem::visibleChanged, this, &PlayerInput::focusTarget);
        m_focusConnection
            = connect(target, &QQuickItem::activeFocusChanged, this, [this](bool focused) { setFocused(focused); });
        // An item that is already visible emits no visibleChanged, so the focus is asked for here
        // as well.
        focusTarget();
    }
    Q_EMIT targetChanged();
}

void PlayerInput::setLive(bool live)
{
    if (live == m_isLive)
        return;
    m_isLive = live;
    Q_EMIT liveChanged();
}

void PlayerInput::focusTarget()
{
    if (m_target && m_target->isVisible())
        m_target->forceActiveFocus();
    // Read back from the item instead of assumed, since a hidden target is given no focus and a
    // request need not succeed.
    setFocused(m_target && m_target->hasActiveFocus());
}

void PlayerInput::setFocused(bool focused)
{
    if (focused == m_isFocused)
        return;
    m_isFocused = focused;
    Q_EMIT isFocusedChanged();
}

bool PlayerInput::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_target)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        if (handleKey(*static_cast<QKeyEvent *>(event))) {
            event->accept();
            return true;
        }
        return false;
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::HoverLeave:
        // Hover is only observed: returning false lets the item handle the event too.
        handleHover();
        return false;
    default:
        return false;
    }
}

bool PlayerInput::handleKey(const QKeyEvent &event)
{
    return m_isLive ? handleLiveKey(event) : handleMovieKey(event);
}

void PlayerInput::handleHover()
{
    revealBar();
}

bool PlayerInput::handleLiveKey(const QKeyEvent &event)
{
    // Arrows, Return, Escape and Space act on every repeat of a held key; the rest only when the
    // key goes down, so that a held digit types it once.
    switch (event.key()) {
    case Qt::Key_Up:
        step(&LiveKeys::changeChannel, &PlayerInput::changeChannel, -1);
        return true;
    case Qt::Key_Down:
        step(&LiveKeys::changeChannel, &PlayerInput::changeChannel, 1);
        return true;
    case Qt::Key_Left:
        step(&LiveKeys::changeGroup, &PlayerInput::changeGroup, -1);
        return true;
    case Qt::Key_Right:
        step(&LiveKeys::changeGroup, &PlayerInput::changeGroup, 1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        act(&LiveKeys::commit, &PlayerInput::commit);
        return true;
    case Qt::Key_Escape:
        act(&LiveKeys::escape, &PlayerInput::escape);
        return true;
    case Qt::Key_Space:
        act(&LiveKeys::showInfo, &PlayerInput::showInfo);
        return true;
    default:
        break;
    }
    // A repeat is reported as unhandled, so it travels on to the enclosing items.
    if (event.isAutoRepeat())
        return false;
    const std::optional<char32_t> character = characterOf(event);
    // Accepts decimal digits of any script: the Arabic-Indic three, U+0663, gives 3 just as '3'
    // does.
    if (character && QChar::category(*character) == QChar::Number_DecimalDigit) {
        const int value = QChar::digitValue(*character);
        if (value < 0)
            return false;
        step(&LiveKeys::digit, &PlayerInput::digit, value);
        return true;
    }
    if (isLetter(character, U'l')) {
        act(&LiveKeys::showList, &PlayerInput::showList);
        return true;
    }
    if (isLetter(character, U'z')) {
        act(&LiveKeys::recall, &PlayerInput::recall);
        return true;
    }
    return false;
}

bool PlayerInput::handleMovieKey(const QKeyEvent &event)
{
    switch (event.key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        revealBar();
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        // Left gives -10 and Right 10, the same value for the callback and the signal.
        const int seconds = event.key() == Qt::Key_Left ? -kSeekStep : kSeekStep;
        if (m_seek)
            m_seek(seconds);
        Q_EMIT seek(seconds);
        revealBar();
        return true;
    }
    default:
        return false;
    }
}

void PlayerInput::step(const LiveKeys::Step LiveKeys::*action, void (PlayerInput::*signal)(int), int value)
{
    // Member pointers let one helper serve several actions. The callback is skipped when none is
    // bound, as when QML sets live without bind; calling an empty std::function would throw. The
    // signal is emitted either way.
    if (m_live && (*m_live).*action)
        ((*m_live).*action)(value);
    Q_EMIT(this->*signal)(value);
    revealBar();
}

void PlayerInput::act(const LiveKeys::Action LiveKeys::*action, void (PlayerInput::*signal)())
{
    if (m_live && (*m_live).*action)
        ((*m_live).*action)();
    Q_EMIT(this->*signal)();
    revealBar();
}

void PlayerInput::revealBar()
{
    if (m_reveal)
        m_reveal();
    Q_EMIT reveal();
}
