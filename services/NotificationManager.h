#pragma once
// The daily reminder's settings (time of day and texts, from remote configuration) and the reports about
// notifications. This desktop build schedules nothing; a phone's notification layer reads these values
// and calls the three reports.
#include <string>

#include "platform/core/Component.h"

class NotificationManager : public tu::Component {
    TU_COMPONENT(NotificationManager)
public:
    static int GetNotificationTimeHour();          // "notification_time_hour", 19
    static int GetNotificationTimeMinute();        // "notification_time_minute", 30
    static std::string GetNotificationHeader();    // "notification_header"
    static std::string GetNotificationSubtitle();  // "notification_subtitle"

    void SetLocalNotification();
    static void NotificationAccessGranted();
    static void NotificationAccessRejected();
    static void NotificationTapped(const std::string& title, const std::string& data, int hour, int minute);

    // What SetLocalNotification read last.
    int hour = 0, minute = 0;
    std::string header, subtitle;

protected:
    void OnEnable() override;

private:
    bool mActivatedOnce = false;
};
