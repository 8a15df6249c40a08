/*
 * Copies the reminder's time and texts from remote configuration into fields, and sends analytics
 * events for the answer to the permission question and for a tap on a notification. The first
 * OnEnable starts the reading through SetLocalNotification. The reports are static, use none of
 * those fields and take their level number from PangolinConnection.
 */
#include "services/NotificationManager.h"

#include "analytics/Pangolin.h"
#include "analytics/Params.h"
#include "analytics/RemoteConfig.h"
#include "services/PangolinConnection.h"

namespace {
pangolin::RemoteConfig& Config() {
    return pangolin::RemoteConfig::GetInstance();
}
}  // namespace

int NotificationManager::GetNotificationTimeHour() {
    return Config().GetInt("notification_time_hour", 19);
}
int NotificationManager::GetNotificationTimeMinute() {
    return Config().GetInt("notification_time_minute", 30);
}
std::string NotificationManager::GetNotificationHeader() {
    return Config().Get("notification_header", "Knot knot! Who's there?");
}
std::string NotificationManager::GetNotificationSubtitle() {
    return Config().Get("notification_subtitle", "These chains are tangled again, how dare!");
}

// The flag is not cleared again, so enabling the component a second time keeps the values read
// first.
void NotificationManager::OnEnable() {
    if (mActivatedOnce) return;
    mActivatedOnce = true;
    SetLocalNotification();
}

// Each call overwrites all four fields, so calling it directly refreshes them.
void NotificationManager::SetLocalNotification() {
    hour = GetNotificationTimeHour();
    minute = GetNotificationTimeMinute();
    header = GetNotificationHeader();
    subtitle = GetNotificationSubtitle();
}

void NotificationManager::NotificationAccessGranted() {
    pangolin::Pangolin::Event("notification_access_granted", PangolinConnection::LevelNumber());
}
void NotificationManager::NotificationAccessRejected() {
    pangolin::Pangolin::Event("notification_access_rejected", PangolinConnection::LevelNumber());
}
// hour and minute are the arguments here, not the reminder's fields. They are joined without
// padding: 9 and 5 give "9:5".
void NotificationManager::NotificationTapped(const std::string& title, const std::string& data, int hour,
                                             int minute) {
    pangolin::Pangolin::Event("notification_tapped", PangolinConnection::LevelNumber(),
                              pangolin::Params::New()
                                  .Set("text", title)
                                  .Set("received_time", data)
                                  .Set("click_time", std::to_string(hour) + ":" + std::to_string(minute)));
}
