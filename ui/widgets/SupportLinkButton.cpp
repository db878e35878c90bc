/*
 * Hands a clicked link's address, query parameters included, to WebPageOpener and records whether
 * that started.
 */
#include "widgets/SupportLinkButton.h"

#include "WebPageOpener.h"

SupportLinkButton::SupportLinkButton (const juce::String& linkText, const juce::URL& address)
    : juce::HyperlinkButton (linkText, address)
{
}

void SupportLinkButton::clicked()
{
    lastOpenStarted = WebPageOpener::open (getURL().toString (true), openerProgram);
}
