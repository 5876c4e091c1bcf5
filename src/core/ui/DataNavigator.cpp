/*
 * Builds a navigator bar that owns a record source created with the bar as its parent. The bar
 * holds First and Previous buttons, then a caption label that takes all spare width, then Next and
 * Last. Each button forwards a click to navigate on the source with its fixed action. The caption
 * is plain text, set and read through the label.
 */
#include "DataNavigator.h"
#include "core/db/RecordSource.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

namespace gavelry {

DataNavigator::DataNavigator(QWidget *parent)
    : QWidget(parent)
    , m_source(new RecordSource(this))
    , m_caption(new QLabel(this))
{
    m_caption->setObjectName(QStringLiteral("caption"));
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setFrameShape(QFrame::StyledPanel);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    struct ButtonSpec { const char *name; QStyle::StandardPixmap icon; RecordAction action; };
    const ButtonSpec left[] = {{"First", QStyle::SP_MediaSkipBackward, RecordAction::MoveFirst},
                               {"Previous", QStyle::SP_MediaSeekBackward, RecordAction::MovePrevious}};
    const ButtonSpec right[] = {{"Next", QStyle::SP_MediaSeekForward, RecordAction::MoveNext},
                                {"Last", QStyle::SP_MediaSkipForward, RecordAction::MoveLast}};
    const auto addButton = [&](const ButtonSpec &spec) {
        auto *button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(spec.name));
        button->setToolTip(QString::fromLatin1(spec.name));
        button->setIcon(style()->standardIcon(spec.icon));
        button->setAutoRaise(false);
        // Copied out of spec, which refers into an array that is gone once the constructor ends;
        // the lambda keeps its own copy.
        const RecordAction action = spec.action;
        // With this as the context object, the connection ends when the bar is destroyed.
        connect(button, &QToolButton::clicked, this, [this, action] { m_source->navigate(action); });
        layout->addWidget(button);
    };
    for (const auto &spec : left)
        addButton(spec);
    layout->addWidget(m_caption, 1);
    for (const auto &spec : right)
        addButton(spec);
}

QString DataNavigator::caption() const
{
    return m_caption->text();
}

void DataNavigator::setCaption(const QString &caption)
{
    m_caption->setText(caption);
}

} // namespace gavelry
