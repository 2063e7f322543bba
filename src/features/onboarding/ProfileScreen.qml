import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vorela

// Who the user is: name, birth date or age, education and an optional picture. In the first run the onboarding
// gate shows it until the profile is complete; in the editing form (a page of its own) it closes after a save.
FocusScope {
    id: screen
    objectName: "profileScreen"
    property bool editing: false
    property alias form: profile
    signal closeRequested()
    // On its own page, Escape leaves it unsaved, as the back button does; the onboarding step stays.
    Keys.onEscapePressed: (event) => {
        event.accepted = editing
        if (editing)
            close()
    }

    property bool useAge: profile.initialUseAge
    property string birthDate: profile.initialBirthDate
    property string education: profile.initialEducation
    property string nameError
    property string ageError

    ProfileForm {
        id: profile
        onSaved: {
            if (screen.editing)
                screen.close()
        }
    }

    function close() {
        closeRequested()
        const window = ApplicationWindow.window
        if (window && window.popPage)
            window.popPage()
    }
    function afterName() {
        if (useAge)
            ageField.forceActiveFocus()
        else if (birthDate.length === 0 && birthInput.visible)
            birthInput.open()
    }
    function chooseAge(value) {
        useAge = value
        if (value)
            Qt.callLater(() => { if (ageField) ageField.forceActiveFocus() })
        else
            screen.forceActiveFocus()
    }
    function save() {
        const result = profile.save(nameField.text, useAge, ageField.text, birthDate, education)
        nameError = result.nameError || ""
        ageError = result.ageError || ""
    }
    Component.onCompleted: {
        if (!editing)
            Qt.callLater(() => { if (nameField) nameField.forceActiveFocus() })
    }

    component SectionLabel: Label {
        Layout.fillWidth: true
        Layout.bottomMargin: 8 - 12
        textFormat: Text.PlainText
        color: AppColors.primaryLight
        font.pixelSize: 13
        font.bold: true
    }
    component FieldError: Label {
        Layout.fillWidth: true
        Layout.topMargin: -8
        visible: text.length > 0
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: AppColors.danger
        font.pixelSize: 12
    }

    AppBackground {
        anchors.fill: parent
        darkOverlay: 0.85

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            RowLayout {
                // The editing form's app bar.
                visible: screen.editing
                Layout.fillWidth: true
                Layout.margins: 8
                IconButton {
                    iconName: "arrow_forward"
                    tip: ShellTexts.closePage
                    onClicked: screen.close()
                }
                Label {
                    Layout.fillWidth: true
                    text: ProfileTexts.editTitle
                    textFormat: Text.PlainText
                    color: AppColors.text
                    font.pixelSize: 18
                    font.bold: true
                }
            }

            Flickable {
                id: scroller
                Layout.fillWidth: true
                Layout.fillHeight: true
                contentWidth: width
                contentHeight: column.implicitHeight + 48
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                ScrollBar.vertical: ScrollBar {}

                ColumnLayout {
                    id: column
                    width: Math.min(scroller.width - 48, 440)
                    x: (scroller.width - width) / 2
                    y: 24
                    spacing: 12

                    Icon {
                        visible: !screen.editing
                        Layout.alignment: Qt.AlignHCenter
                        name: "waving_hand"
                        size: 48
                        color: AppColors.accent
                    }
                    Label {
                        visible: !screen.editing
                        Layout.fillWidth: true
                        text: ProfileTexts.welcome
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignHCenter
                        font.pixelSize: 22
                        font.bold: true
                        color: AppColors.text
                    }
                    Label {
                        visible: !screen.editing
                        Layout.fillWidth: true
                        text: ProfileTexts.intro
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        lineHeight: 1.7
                        color: AppColors.muted
                    }

                    AvatarEditor {
                        id: avatarEditor
                        Layout.alignment: Qt.AlignHCenter
                        Layout.topMargin: 8
                        radius: 46
                    }
                    Label {
                        Layout.fillWidth: true
                        text: ProfileTexts.avatarCaption
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignHCenter
                        font.pixelSize: 12
                        color: "#6B7280"
                    }

                    SectionLabel { text: ProfileTexts.nameLabel }
                    TextField {
                        id: nameField
                        objectName: "nameField"
                        Layout.fillWidth: true
                        text: profile.initialName
                        placeholderText: ProfileTexts.nameHint
                        Accessible.name: ProfileTexts.nameSpoken
                        maximumLength: 100
                        leftPadding: 44
                        EnterKey.type: Qt.EnterKeyNext
                        Icon {
                            // Mirrored: before the text, on the right.
                            anchors.left: parent.left
                            anchors.leftMargin: 12
                            anchors.verticalCenter: parent.verticalCenter
                            name: "person"
                            color: AppColors.muted
                        }
                        rightPadding: 44
                        // On release: the key's release would otherwise reach the list that opens and close it.
                        Keys.onReleased: (event) => {
                            if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                                event.accepted = true
                                screen.afterName()
                            }
                        }
                    }
                    FieldError { objectName: "nameError"; text: screen.nameError }

                    SectionLabel { text: screen.useAge ? ProfileTexts.ageHeading : ProfileTexts.birthDateHeading }
                    SegmentedButton {
                        objectName: "ageOrBirthDate"
                        Layout.fillWidth: true
                        segments: [{ value: false, label: ProfileTexts.birthDateChoice, icon: "cake", objectName: "birthDateChoice" },
                                   { value: true, label: ProfileTexts.ageChoice, icon: "pin", objectName: "ageChoice" }]
                        current: screen.useAge
                        onChosen: (value) => screen.chooseAge(value)
                    }

                    TextField {
                        id: ageField
                        objectName: "ageField"
                        visible: screen.useAge
                        Layout.fillWidth: true
                        text: profile.initialAge
                        placeholderText: ProfileTexts.ageLabel
                        Accessible.name: ProfileTexts.ageSpoken
                        maximumLength: 3
                        inputMethodHints: Qt.ImhDigitsOnly
                        EnterKey.type: Qt.EnterKeyDone
                        leftPadding: 44
                        rightPadding: 44
                        Icon {
                            anchors.left: parent.left
                            anchors.leftMargin: 12
                            anchors.verticalCenter: parent.verticalCenter
                            name: "pin"
                            color: AppColors.muted
                        }
                        onAccepted: screen.save()
                    }
                    FieldError { objectName: "ageError"; visible: screen.useAge && text.length > 0; text: screen.ageError }

                    // The birth date, picked on the Jalali wheels from 120 to 5 years back, opening 20 years back.
                    JalaliDateField {
                        id: birthInput
                        objectName: "birthDateInput"
                        visible: !screen.useAge
                        Layout.fillWidth: true
                        value: profile.initialBirthDate
                        minYearsBack: 5
                        maxYearsBack: 120
                        initialYearsBack: 20
                        label: ProfileTexts.birthDateSpoken
                        hint: ProfileTexts.birthDateHint
                        onPicked: (key) => screen.birthDate = key
                    }
                    Label {
                        visible: !screen.useAge
                        Layout.fillWidth: true
                        text: ProfileTexts.birthDateNote
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: 12
                        color: "#6B7280"
                    }

                    SectionLabel { text: ProfileTexts.educationHeading }
                    ComboBox {
                        id: educationBox
                        objectName: "educationBox"
                        Accessible.name: ProfileTexts.educationHeading
                        Layout.fillWidth: true
                        model: profile.educationLevels
                        textRole: "label"
                        valueRole: "key"
                        delegate: ItemDelegate {
                            required property int index
                            required property var modelData
                            LayoutMirroring.enabled: true
                            width: ListView.view ? ListView.view.width : implicitWidth
                            text: modelData.label
                            highlighted: educationBox.highlightedIndex === index
                        }
                        Component.onCompleted: currentIndex = Math.max(0, indexOfValue(screen.education))
                        onActivated: screen.education = currentValue
                    }

                    BusyButton {
                        objectName: "saveProfileButton"
                        Layout.fillWidth: true
                        Layout.topMargin: 12
                        text: screen.editing ? ProfileTexts.saveButton : ProfileTexts.continueButton
                        busy: profile.saving
                        onClicked: screen.save()
                    }
                }
            }
        }
    }
}
