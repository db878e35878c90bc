#pragma once

#include "pages/library/ExpansionContent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

// The scrolling view over the expansion grid. It tells its listeners which
// expansion was clicked and runs the archive job that packs an expansion
// folder into "<name>.dravikExpansion" or unpacks such an archive, showing
// the job's progress on the icon concerned.
class ExpansionList : public juce::Viewport,
                      public juce::Button::Listener,
                      public ImageDropButton::FileListener,
                      public juce::Timer
{
public:
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void expansionSelected (juce::String expansionName) = 0;
    };

    // The archive job. Each request is copied when it is queued; requests
    // made while one runs are done after it, in order.
    class FileThread : public juce::ThreadPoolJob
    {
    public:
        FileThread();
        ~FileThread() override;

        struct Request
        {
            int id = 0;
            bool unpack = false;
            juce::String expansionName;
            juce::File archiveFile;
            juce::File baseFolder;
        };

        // Message thread.
        void queue (const Request& request);
        JobStatus runJob() override;

        // Packs `baseFolder` / name into `baseFolder` / (name + ".dravikExpansion").
        static juce::Result pack (const juce::File& baseFolder, const juce::String& name,
                                  std::atomic<double>* progress);
        // Unpacks into `baseFolder`, keeping files already there, and adds
        // the standard folders only when every entry came out.
        static juce::Result unpackArchive (const juce::File& archive, const juce::File& baseFolder,
                                           std::atomic<double>* progress);

        // Set by the main window: the data folder's "Presets".
        juce::File baseFolder;
        ExpansionList* owner = nullptr;
        std::atomic<double>* progressTarget = nullptr;
        // Inputs of the latest request (message thread).
        juce::String expansionName;
        bool unpack = false;
        juce::File archiveFile;
        // The request being run, 0 when none.
        std::atomic<int> runningId{ 0 };
        std::unique_ptr<juce::ThreadPool> pool;

    private:
        std::mutex lock;
        std::deque<Request> pending;
        bool runActive = false;
    };

    static const juce::StringArray standardFolders;
    static constexpr int scrollBarThickness = 12;

    explicit ExpansionList (tessan::PluginState* state);
    ~ExpansionList() override;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    void buttonClicked (juce::Button* button) override;
    void expansionDropped (juce::File archive) override;
    void zipExpansion (juce::String name, ImageDropButton* button) override;
    void skinDropped (juce::File) override {}
    void timerCallback() override;
    void resized() override;
    void paint (juce::Graphics&) override {}

    ExpansionContent content;
    juce::Array<Listener*> listeners;
    FileThread fileThread;
    std::atomic<double> progress{ 0.0 };
    ImageDropButton* processingButton = nullptr;

private:
    friend class FileThread;
    void requestFinished (int id, bool wasUnpack, juce::Result result);
    ImageDropButton* buttonFor (int id) const;

    int nextRequestId = 1;
    // The icon of each queued or running request (message thread).
    std::map<int, juce::Component::SafePointer<ImageDropButton>> requestButtons;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExpansionList)
};
